/*
 * Fills the simulation list from its template, then draws its pages, posting each step's status to
 * the calling thread's work control if it has one. A stop request seen after filling returns with
 * cancelled set and no pages. Page drawing that stops leaves an incomplete result, which also
 * counts as cancelled.
 */
#include "receipts/screens/ListPrintPreparation.h"

#include "core/WorkControl.h"
#include "print/ListReportRows.h"
#include "print/PlanSheets.h"
#include "print/SimulationListSheet.h"

namespace tesmarin {

namespace {

void reportStep(const QString& status) {
    if (WorkControl* control = WorkControl::ofThisThread())
        control->setStatus(status);
}

bool stopRequested() {
    // With no work control on this thread, nothing can ask for a stop.
    const WorkControl* control = WorkControl::ofThisThread();
    return control != nullptr && control->cancelRequested();
}

} // namespace

PreparedListPrint prepareSimulationListPrint(const QList<QStringList>& lines, const QStringList& titles,
                                             const QList<ReportTotalRow>& totals, int resolution) {
    PreparedListPrint prepared;
    reportStep(QStringLiteral("印刷する一覧を作成しています"));
    prepared.report = loadPrintTemplate(QStringLiteral("simulation_list.json"));
    fillSimulationList(prepared.report, titles, totals, listReportRows(lines));
    if (stopRequested()) {
        prepared.cancelled = true;
        return prepared;
    }

    reportStep(QStringLiteral("印刷するページを作成しています"));
    prepared.pages = prepareReportPages(prepared.report, resolution);
    prepared.cancelled = !prepared.pages.complete;
    return prepared;
}

} // namespace tesmarin

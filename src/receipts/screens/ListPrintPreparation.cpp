#include "receipts/screens/ListPrintPreparation.h"

#include "core/WorkControl.h"
#include "db/ReportTable.h"
#include "db/SqlConnection.h"
#include "print/PlanSheets.h"
#include "print/ReportDatabase.h"
#include "print/SimulationListSheet.h"

#include <QFileInfo>

namespace tesmarin {

namespace {

void reportStep(const QString& status) {
    if (WorkControl* control = WorkControl::ofThisThread())
        control->setStatus(status);
}

bool stopRequested() {
    const WorkControl* control = WorkControl::ofThisThread();
    return control != nullptr && control->cancelRequested();
}

} // namespace

QString listRefillFailedMessage(const QString& reason) {
    return QStringLiteral("印刷する一覧を作成できませんでした。\n理由: ") + reason;
}

PreparedListPrint prepareSimulationListPrint(const QString& reportFile, const QList<QStringList>& lines,
                                             const QStringList& titles, const QList<ReportTotalRow>& totals,
                                             int resolution) {
    PreparedListPrint prepared;
    reportStep(QStringLiteral("印刷する一覧を作成しています"));
    {
        // A writing connection of this thread's own; the file must exist (the
        // installation creates it), as for the program's own connection.
        SqlConnection writer(QStringLiteral("QSQLITE"), QStringLiteral("帳票データベース"));
        if (reportFile.trimmed().isEmpty() || !QFileInfo(reportFile).isFile() ||
            !writer.open(reportFile, QString(), QString(), QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"))) {
            prepared.refillError = reportFile.trimmed().isEmpty() || !QFileInfo(reportFile).isFile()
                                       ? QStringLiteral("帳票データベースがありません: ") + reportFile
                                       : writer.openError();
            return prepared;
        }
        if (!refillReportTable(writer, lines)) {
            prepared.refillError = writer.lastError();
            return prepared;
        }
        writer.close();
    }
    if (stopRequested()) {
        prepared.cancelled = true;
        return prepared;
    }

    // As PlanSheet2022Print::previewSimulationList: read back through a reading connection; the
    // list stays unfilled when that fails.
    prepared.report = loadPrintTemplate(QStringLiteral("simulation_list.json"));
    if (std::unique_ptr<SqlConnection> reader = openReportDatabase(reportFile)) {
        ReportDataset rows;
        if (readReportTable(*reader, rows, nullptr))
            fillSimulationList(prepared.report, titles, totals, rows);
        reader->close();
    }

    reportStep(QStringLiteral("印刷するページを作成しています"));
    prepared.pages = prepareReportPages(prepared.report, resolution);
    prepared.cancelled = !prepared.pages.complete;
    return prepared;
}

} // namespace tesmarin

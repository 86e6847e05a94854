#include "print/PlanPdf.h"

#include "db/ClinicRecords.h"
#include "print/PlanSheets.h"
#include "report/Report.h"
#include "report/ReportPdf.h"

namespace tesmarin {

Report filledPlanSheet(const StoredPlan& plan, PlanSheet sheet, bool stampGrid) {
    const int count = plan.COUNT > 0 ? plan.COUNT : 1;
    Report report = loadPlanSheet(sheet);
    if (sheet != PlanSheet::Sheet2022 && !stampGrid)
        hideStampGrid(report);
    switch (sheet) {
    case PlanSheet::Sheet2022:
        fillPlan2022(report, plan, count);
        break;
    case PlanSheet::First2024:
        fillPlan2024First(report, plan, planFillOptionsFromSettings(count, 1));
        break;
    case PlanSheet::Continuation2024:
        fillPlan2024Continuation(report, plan, planFillOptionsFromSettings(count, 1));
        break;
    case PlanSheet::Sheet2026:
        fillPlan2026(report, plan, planFillOptionsFromSettings(count, 1));
        break;
    }
    return report;
}

bool writePlanSheetPdf(const StoredPlan& plan, PlanSheet sheet, const QString& file, QString* error,
                       bool stampGrid, QStringList* cutText) {
    return writePlanSheetPdf(filledPlanSheet(plan, sheet, stampGrid), file, error, cutText);
}

bool writePlanSheetPdf(const Report& report, const QString& file, QString* error, QStringList* cutText) {
    if (cutText != nullptr)
        *cutText = report.cutTextLabels();
    PdfSettings settings;
    settings.title = QStringLiteral("生活習慣病　療養計画書");
    settings.author = pdfAuthor();
    settings.creator = pdfAuthor();
    return exportReportPdf(report, file, settings, error);
}

QString cutTextWarning(const QStringList& labels) {
    return labels.join(QStringLiteral("、")) + QStringLiteral("が長いため、印刷では一部が切れます。");
}

QString cutTextQuestion(const QStringList& labels, bool pdf) {
    return cutTextWarning(labels) +
           QStringLiteral(
               "\n文字を小さくしても欄に収まらない部分は「…」で終わります。\n短くすると全文が印刷されます。"
               "\n\nこのまま") +
           (pdf ? QStringLiteral("PDFを出力しますか？") : QStringLiteral("印刷しますか？"));
}

} // namespace tesmarin

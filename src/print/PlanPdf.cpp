/*
 * Fills a plan form sheet for a chosen revision, writes it as a PDF with the program's fixed
 * document information, and builds the Japanese warning and question shown when text is cut.
 * filledPlanSheet picks and fills the sheet. The plan-based writePlanSheetPdf only chains it into
 * the report-based one, which records the cut labels before exporting.
 */
#include "print/PlanPdf.h"

#include "db/ClinicRecords.h"
#include "print/PlanSheets.h"
#include "report/Report.h"
#include "report/ReportPdf.h"

namespace tesmarin {

Report filledPlanSheet(const StoredPlan& plan, int revision, bool stampGrid) {
    // A COUNT of 0 or below is treated as count 1, both for choosing the sheet and for filling it.
    const int count = plan.COUNT > 0 ? plan.COUNT : 1;
    switch (revision) {
    case 1: {
        Report report = loadPlanSheet(PlanSheet::Sheet2022);
        fillPlan2022(report, plan, count);
        return report;
    }
    case 2: {
        // The 2024 form has two sheets: count 1 picks the first-visit sheet, and any later count
        // picks the continuation sheet.
        const bool first = count == 1;
        Report report = loadPlanSheet(first ? PlanSheet::First2024 : PlanSheet::Continuation2024);
        // The stamp grid is hidden before the sheet is filled unless stampGrid asks for it.
        if (!stampGrid)
            hideStampGrid(report);
        if (first)
            fillPlan2024First(report, plan, planFillOptionsFromSettings(count, 1));
        else
            fillPlan2024Continuation(report, plan, planFillOptionsFromSettings(count, 1));
        return report;
    }
    case 3: {
        Report report = loadPlanSheet(PlanSheet::Sheet2026);
        if (!stampGrid)
            hideStampGrid(report);
        fillPlan2026(report, plan, planFillOptionsFromSettings(count, 1));
        return report;
    }
    default:
        throw ReportError(QStringLiteral("様式の版 %1 はありません (1, 2, 3)").arg(revision));
    }
}

bool writePlanSheetPdf(const StoredPlan& plan, int revision, const QString& file, QString* error,
                       bool stampGrid, QStringList* cutText) {
    return writePlanSheetPdf(filledPlanSheet(plan, revision, stampGrid), file, error, cutText);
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
    // Labels are joined with the Japanese comma, and the sentence is appended once after all of
    // them.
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

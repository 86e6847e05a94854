#pragma once

#include <QString>
#include <QStringList>

namespace tesmarin {

class Report;
struct StoredPlan;

// The sheet of a form revision (1: 2022, 2: 2024, 3: 2026) filled from a
// plan as the editors print it: the 2024 revision takes the first-visit sheet
// when the plan's COUNT is 1 (or 0) and the continuation sheet otherwise; the
// goal texts keep their designed size; the stamp grid of the 2024 and 2026
// sheets is kept only with stampGrid. Throws ReportError for a revision
// outside 1-3.
Report filledPlanSheet(const StoredPlan& plan, int revision, bool stampGrid = false);

// Writes that sheet as a PDF file (see exportReportPdf: nothing is left
// behind on failure). False with the reason when the file could not be written.
// cutText receives the labels of the boxes whose text does not fit (the
// file is written all the same, those boxes ending with "…").
bool writePlanSheetPdf(const StoredPlan& plan, int revision, const QString& file, QString* error,
                       bool stampGrid = false, QStringList* cutText = nullptr);
// Writes a filled sheet as a PDF file, as above.
bool writePlanSheetPdf(const Report& sheet, const QString& file, QString* error,
                       QStringList* cutText = nullptr);

// The warning about boxes whose text does not fit:
// "【②行動目標】が長いため、印刷では一部が切れます。" (several boxes joined with "、").
QString cutTextWarning(const QStringList& labels);
// The question the editors ask before such a sheet is printed (pdf: written
// as a PDF file).
QString cutTextQuestion(const QStringList& labels, bool pdf);

// The document information of every PDF the program writes.
inline const QString& pdfAuthor() {
    static const QString author = QStringLiteral("療養計画");
    return author;
}

} // namespace tesmarin

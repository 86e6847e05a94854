#pragma once

// Printers and the print preview (screens); PDF files are in ReportPdf.h.

#include "report/ReportPdf.h"

#include <QList>
#include <QString>
#include <functional>

class QPainter;
class QDialog;
class QPrintPreviewDialog;
class QPrinter;
class QToolBar;
class QWidget;

namespace tesmarin {

class Report;

// Paints on a printer and ends the job. Every page the program sends to a
// printer goes through here, because a printer may be a PDF file (the
// printer dialog's and the preview's "print to file"): Qt's PDF writer names
// the character of each glyph by the first code point the font maps to it,
// and the Japanese faces map the Kangxi radicals (U+2F00…) to the glyphs of
// the ideographs, so "生活習慣病" would be extracted and searched as
// "⽣活習慣病". When the printer wrote a PDF file, its text map is set right
// (fixRadicalsInToUnicodeMaps) before this returns, as the program's own PDF
// export does. False when the printer could not be started or the PDF file
// could not be corrected (reason in error).
bool paintOnPrinter(QPrinter& printer, const std::function<void(QPainter&)>& paint, QString* error = nullptr);

// Prints every page on the printer, after setting the report's paper and
// margins on it. False when the printer could not be started.
bool printReport(const Report& report, QPrinter& printer);

// Shows the printer dialog first (modal); prints when the user confirms.
// False when the dialog was cancelled or printing could not start.
bool printReportWithDialog(const Report& report, QPrinter& printer, QWidget* parent = nullptr);

// The PDF file the preview offers to write: the proposed file (folder and
// name) and the document information.
struct PreviewPdf {
    QString proposedPath;
    PdfSettings settings;
};

// A preview that is one of a series shown one after another (the sheets of
// "一括印刷"): its place "n / N" is shown in the title and the tool bar, and
// "中止" ends the series: stop is called, then the preview closes.
struct PreviewSeries {
    int number = 0; // 1-based
    int count = 0;
    std::function<void()> stop;
};

// Shows the report in the modal print preview (print, page set-up, zoom and
// page navigation, and "閉じる"); returns when the preview closes. With pdf,
// the preview also offers "PDF出力": a save dialog proposing pdf's file, then
// the report written by exportReportPdf, and a message naming the file
// written or the reason it could not be. With series, its place and "中止".
void previewReport(const Report& report, QPrinter& printer, QWidget* parent = nullptr,
                   const PreviewPdf* pdf = nullptr, const PreviewSeries* series = nullptr);

// Adds to a print preview's tool bar "PDF出力" (when exportPdf is given) and
// "閉じる" (closes the preview). Every preview of the program has them.
void addPreviewButtons(QPrintPreviewDialog& dialog, const std::function<void()>& exportPdf);
// The same on the tool bar of a preview of the program's own; "閉じる"
// rejects dialog.
void addPreviewButtons(QToolBar& tools, QDialog& dialog, const std::function<void()>& exportPdf);

// "PDF出力" of the preview: asks for the file (proposing pdf.proposedPath),
// writes the report there and tells the user. Returns the file written, or
// empty when the user cancelled or the file could not be written.
QString exportReportPdfFromPreview(const Report& report, const PreviewPdf& pdf, QWidget* parent);
// The same for any preview: write(path, error) writes the file (false with
// the reason in error).
QString exportPdfFromPreview(const PreviewPdf& pdf, QWidget* parent,
                             const std::function<bool(const QString& path, QString* error)>& write);

} // namespace tesmarin

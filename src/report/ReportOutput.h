#pragma once

#include <QList>
#include <QString>

class QPrinter;
class QWidget;

namespace tesmarin {

class Report;

// Document information written into a PDF.
struct PdfSettings {
    QString title;
    QString author;
    QString creator;
    int resolution = 1200; // dots per inch of the drawing (text and lines stay vector)
};

// Writes the report as a PDF file with its fonts embedded. The file is first
// written beside the target under a temporary name and takes the target's
// name only when it is complete: a failure leaves no file behind (and an
// existing file of that name as it was). Returns false with a reason in
// error when the file could not be written.
bool exportReportPdf(const Report& report, const QString& filePath, const PdfSettings& settings,
                     QString* error = nullptr);

// The same with the pages of several reports one after the other in one
// file (each report on its own paper).
bool exportReportsPdf(const QList<const Report*>& reports, const QString& filePath,
                      const PdfSettings& settings, QString* error = nullptr);

// Prints every page on the printer, after setting the report's paper and
// margins on it. False when the printer could not be started.
bool printReport(const Report& report, QPrinter& printer);

// Shows the printer dialog first (modal); prints when the user confirms.
// False when the dialog was cancelled or printing could not start.
bool printReportWithDialog(const Report& report, QPrinter& printer, QWidget* parent = nullptr);

// Shows the report in the modal print preview (print, page set-up, zoom and
// page navigation); returns when the preview closes.
void previewReport(const Report& report, QPrinter& printer, QWidget* parent = nullptr);

} // namespace tesmarin

#pragma once

#include <QList>
#include <QString>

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

} // namespace tesmarin

#pragma once

#include <QList>
#include <QString>
#include <functional>

class QPageLayout;
class QPainter;
class QPdfWriter;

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

// Writes a PDF file whose pages paint draws on the writer (set to the
// layout, the settings' resolution and document information; paint starts
// the pages after the first with newPage and returns false to give up), in
// the same way as the reports above: the text map put right, the file
// complete or not there at all. Returns false with a reason in error.
bool exportPagesPdf(const QPageLayout& layout, const std::function<bool(QPainter&, QPdfWriter&)>& paint,
                    const QString& filePath, const PdfSettings& settings, QString* error = nullptr);

} // namespace tesmarin

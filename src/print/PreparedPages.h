#pragma once

#include "report/ReportPdf.h"

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPicture>
#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace tesmarin {

class Report;

// The pages of a filled report drawn ahead of printing: every text fitted
// and laid out, kept as pictures at the resolution of the printer that will
// take them. Drawing a report is most of the time a long list takes to
// print; drawing it into pictures works on any thread, so a window can have
// it done beside it and then only show the pictures (PreparedPagesPreview,
// which paints the pages in view only) or replay them onto a printer.
// Replaying a picture moves a read position inside it: one thread at a time
// replays the same pictures.
struct PreparedPages {
    QPageLayout pageLayout;
    int resolution = 0; // dots per inch the pages were drawn at
    QList<QPicture> pages;
    bool complete = false; // false: stopped on request before the last page
};

// Draws every page of the report into a picture at the resolution (dots per
// inch; the printer's resolution()). Runs on any thread. The work control
// of the calling thread (WorkControl::ofThisThread), when there is one,
// counts the pages drawn out of all pages, and its stop request ends the
// drawing after the current page (complete stays false).
PreparedPages prepareReportPages(const Report& report, int resolution);

// Draws pages of the program's own (not a report) into pictures at the
// resolution, on the page layout: paint gets a painter on the first page's
// printable area and a function that starts the next page. Runs on any
// thread.
PreparedPages
preparePaintedPages(const QPageLayout& pageLayout, int resolution,
                    const std::function<void(QPainter&, const std::function<void()>& newPage)>& paint);

// Replays the pages onto a painter active on the device (a printer or a
// PDF writer whose origin is the top-left corner of the printable area),
// starting a new page on the device between them. Pages drawn at another
// resolution than the device's are scaled to it. The work control of the
// calling thread, when there is one, counts the pages replayed.
void paintPreparedPages(const PreparedPages& prepared, QPainter& painter, QPagedPaintDevice& device);

// Replays one page onto a painter whose origin is the top-left corner of
// the page's printable area, scaled from the resolution the pages were
// drawn at to the painter's device.
void paintPreparedPage(const PreparedPages& prepared, qsizetype page, QPainter& painter);

// One whole sheet of paper (white, the page drawn within its margins) as an
// image of the given width in pixels, the height following the paper; for
// showing a page on the screen at any zoom.
QImage preparedPageImage(const PreparedPages& prepared, qsizetype page, int width);

// Writes the prepared pages as a PDF file as the program writes its reports
// (exportPagesPdf: searchable text, the file complete or not there at all).
// False with a reason in error when the file could not be written.
bool exportPreparedPagesPdf(const PreparedPages& prepared, const QString& filePath,
                            const PdfSettings& settings, QString* error = nullptr);

} // namespace tesmarin

#pragma once

#include <QList>
#include <QPageLayout>
#include <QPicture>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace tesmarin {

class Report;

// The pages of a filled report drawn ahead of printing: every text fitted
// and laid out, kept as pictures at the resolution of the printer that will
// take them. Drawing a report is most of the time a long list takes to
// print; drawing it into pictures works on any thread, so a window can have
// it done beside it and then only replay the pictures into the print
// preview, which belongs to the window's thread.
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

// Replays the pages onto a painter active on the device (a printer or a
// PDF writer whose origin is the top-left corner of the printable area),
// starting a new page on the device between them. Pages drawn at another
// resolution than the device's are scaled to it.
void paintPreparedPages(const PreparedPages& prepared, QPainter& painter, QPagedPaintDevice& device);

// Shows the prepared pages in the modal print preview (print, page set-up,
// zoom and page navigation), as previewReport shows a report; returns when
// the preview closes. On the window's thread.
void previewPreparedPages(const PreparedPages& prepared, QPrinter& printer, QWidget* parent = nullptr);

} // namespace tesmarin

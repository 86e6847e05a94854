/*
 * Draws report pages, or a caller's own painting, into pictures that report the target printer's
 * resolution and printable size, then replays those pictures onto a printer, a PDF writer or a
 * screen image. prepareReportPages and preparePaintedPages record the page layout and resolution
 * next to the pictures. paintPreparedPage undoes Qt's scaling of picture playback.
 * paintPreparedPages, preparedPageImage and exportPreparedPagesPdf all replay through it. Progress
 * and the stop request go through the calling thread's WorkControl when there is one.
 */
#include "print/PreparedPages.h"

#include "core/WorkControl.h"
#include "report/Report.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

namespace tesmarin {

namespace {

// A picture that tells the painter the resolution and page size of the
// printer it is meant for, so that the report fits its texts as it would on
// that printer.
class PrinterPagePicture : public QPicture {
public:
    PrinterPagePicture(int resolution, const QSize& pixels) : m_resolution(resolution), m_pixels(pixels) {}

protected:
    // All four resolution metrics answer with the printer's dots per inch, so text is fitted as
    // the printer would fit it. Width and height are the printable area in dots. The millimetre
    // sizes come from those: 4961 dots at 600 dpi gives 4961 × 25.4 / 600 = 210.01, rounded to 210
    // mm. Every other metric is QPicture's own.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_resolution;
        case PdmWidth:
            return m_pixels.width();
        case PdmHeight:
            return m_pixels.height();
        case PdmWidthMM:
        case PdmHeightMM:
            return qRound((metric == PdmWidthMM ? m_pixels.width() : m_pixels.height()) * 25.4 /
                          m_resolution);
        default:
            return QPicture::metric(metric);
        }
    }

private:
    int m_resolution;
    // Size of the printable area in dots at m_resolution, not of the whole sheet.
    QSize m_pixels;
};

} // namespace

PreparedPages prepareReportPages(const Report& report, int resolution) {
    PreparedPages prepared;
    prepared.pageLayout = report.pageLayout();
    prepared.resolution = resolution;
    // The pictures cover only the printable area, so their origin is its top-left corner rather
    // than the paper's.
    const QSize pixels = prepared.pageLayout.paintRectPixels(resolution).size();
    const int pages = report.pageCount();
    WorkControl* control = WorkControl::ofThisThread();
    // The total and the done count are reset before the first page, so a progress display starts
    // at 0 of pages.
    if (control != nullptr) {
        control->setTotal(pages);
        control->setDone(0);
    }
    prepared.pages.reserve(pages);
    for (int page = 0; page < pages; ++page) {
        // The stop request is checked only between pages, so the page in progress is always
        // finished. The pages drawn so far are returned with complete left false.
        if (control != nullptr && control->cancelRequested())
            return prepared;
        // Each page gets its own picture, because one picture holds one recording.
        PrinterPagePicture picture(resolution, pixels);
        QPainter painter(&picture);
        report.paintPage(painter, page);
        // The painter is ended so the recording is closed before the picture is stored.
        painter.end();
        prepared.pages.append(picture);
        if (control != nullptr)
            control->setDone(page + 1);
    }
    // complete is set only after the loop has run over every page; a report of zero pages gives an
    // empty list that is still complete.
    prepared.complete = true;
    return prepared;
}

PreparedPages
preparePaintedPages(const QPageLayout& pageLayout, int resolution,
                    const std::function<void(QPainter&, const std::function<void()>& newPage)>& paint) {
    PreparedPages prepared;
    prepared.pageLayout = pageLayout;
    prepared.resolution = resolution;
    const QSize pixels = pageLayout.paintRectPixels(resolution).size();
    // The picture is held through a pointer so newPage can swap in a fresh one while the painter
    // keeps running on the current one.
    auto picture = std::make_unique<PrinterPagePicture>(resolution, pixels);
    QPainter painter(picture.get());
    // Ends the current page, stores it, then restarts the painter on a new picture.
    // QPainter::begin resets pen, font and transform, so paint must set them again after each
    // newPage.
    auto newPage = [&] {
        painter.end();
        prepared.pages.append(*picture);
        picture = std::make_unique<PrinterPagePicture>(resolution, pixels);
        painter.begin(picture.get());
    };
    paint(painter, newPage);
    // The last picture is stored even if nothing was drawn on it: pages is never empty, and a
    // newPage called last leaves a blank trailing page.
    painter.end();
    prepared.pages.append(*picture);
    prepared.complete = true;
    return prepared;
}

void paintPreparedPage(const PreparedPages& prepared, qsizetype page, QPainter& painter) {
    // A picture plays back scaled from the resolution Qt takes for pictures
    // to the device's; these were drawn at the printer's resolution, so
    // their coordinates and fonts are brought back to that one first.
    const qreal pictureDpi = QPicture().logicalDpiY();
    // The scale cancels the playback scaling: if Qt's picture resolution were 96 and the pages
    // were drawn at 600 dpi, scale is 0.16, and playback onto a 600 dpi device multiplies by 600 /
    // 96, for a net of 1. A resolution of 0 leaves the scale at 1. page must be a valid index.
    const qreal scale = prepared.resolution > 0 ? pictureDpi / qreal(prepared.resolution) : qreal(1);
    // save and restore keep the caller's transform unchanged after the scaling.
    painter.save();
    painter.scale(scale, scale);
    painter.drawPicture(QPointF(0, 0), prepared.pages.at(page));
    painter.restore();
}

void paintPreparedPages(const PreparedPages& prepared, QPainter& painter, QPagedPaintDevice& device) {
    WorkControl* control = WorkControl::ofThisThread();
    if (control != nullptr) {
        control->setTotal(prepared.pages.size());
        control->setDone(0);
    }
    for (qsizetype page = 0; page < prepared.pages.size(); ++page) {
        // No newPage before the first picture, because the painter already sits on the device's
        // first page; an empty list draws nothing.
        if (page > 0)
            device.newPage();
        paintPreparedPage(prepared, page, painter);
        if (control != nullptr)
            control->setDone(page + 1);
    }
}

QImage preparedPageImage(const PreparedPages& prepared, qsizetype page, int width) {
    const QSizeF paperInches = prepared.pageLayout.fullRect(QPageLayout::Inch).size();
    if (width <= 0 || paperInches.width() <= 0 || page < 0 || page >= prepared.pages.size())
        return QImage();
    // The image's dpi comes from its width over the paper's width: an A4 sheet 8.27 in wide at
    // width 827 gives 100 dpi and a height of round(11.69 × 100) = 1169.
    const qreal dpi = width / paperInches.width();
    const int height = qMax(1, qRound(paperInches.height() * dpi));
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The picture takes the image's resolution (a whole number of dots per
    // inch) for its scale; what rounding that leaves is made up here.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    const qreal rounding = image.logicalDpiY() > 0 ? dpi / image.logicalDpiY() : qreal(1);
    const QRectF printable = prepared.pageLayout.paintRect(QPageLayout::Inch);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The page is moved to the printable area's corner so the margins stay white, as on paper.
    painter.translate(printable.left() * dpi, printable.top() * dpi);
    painter.scale(rounding, rounding);
    paintPreparedPage(prepared, page, painter);
    painter.end();
    return image;
}

bool exportPreparedPagesPdf(const PreparedPages& prepared, const QString& filePath,
                            const PdfSettings& settings, QString* error) {
    return exportPagesPdf(
        prepared.pageLayout,
        [&prepared](QPainter& painter, QPdfWriter& writer) {
            paintPreparedPages(prepared, painter, writer);
            return true;
        },
        filePath, settings, error);
}

} // namespace tesmarin

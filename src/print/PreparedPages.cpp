#include "print/PreparedPages.h"

#include "core/WorkControl.h"
#include "report/Report.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace tesmarin {

namespace {

// A picture that tells the painter the resolution and page size of the
// printer it is meant for, so that the report fits its texts as it would on
// that printer.
class PrinterPagePicture : public QPicture {
public:
    PrinterPagePicture(int resolution, const QSize& pixels) : m_resolution(resolution), m_pixels(pixels) {}

protected:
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
    QSize m_pixels;
};

} // namespace

PreparedPages prepareReportPages(const Report& report, int resolution) {
    PreparedPages prepared;
    prepared.pageLayout = report.pageLayout();
    prepared.resolution = resolution;
    const QSize pixels = prepared.pageLayout.paintRectPixels(resolution).size();
    const int pages = report.pageCount();
    WorkControl* control = WorkControl::ofThisThread();
    if (control != nullptr) {
        control->setTotal(pages);
        control->setDone(0);
    }
    prepared.pages.reserve(pages);
    for (int page = 0; page < pages; ++page) {
        if (control != nullptr && control->cancelRequested())
            return prepared;
        PrinterPagePicture picture(resolution, pixels);
        QPainter painter(&picture);
        report.paintPage(painter, page);
        painter.end();
        prepared.pages.append(picture);
        if (control != nullptr)
            control->setDone(page + 1);
    }
    prepared.complete = true;
    return prepared;
}

void paintPreparedPages(const PreparedPages& prepared, QPainter& painter, QPagedPaintDevice& device) {
    // A picture plays back scaled from the resolution Qt takes for pictures
    // to the device's; these were drawn at the printer's resolution, so
    // their coordinates and fonts are brought back to that one first.
    const qreal pictureDpi = QPicture().logicalDpiY();
    const qreal scale = prepared.resolution > 0 ? pictureDpi / qreal(prepared.resolution) : qreal(1);
    for (qsizetype page = 0; page < prepared.pages.size(); ++page) {
        if (page > 0)
            device.newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.drawPicture(QPointF(0, 0), prepared.pages.at(page));
        painter.restore();
    }
}

void previewPreparedPages(const PreparedPages& prepared, QPrinter& printer, QWidget* parent) {
    printer.setFullPage(false);
    printer.setPageLayout(prepared.pageLayout);
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&prepared](QPrinter* target) {
        QPainter painter;
        if (!painter.begin(target))
            return;
        paintPreparedPages(prepared, painter, *target);
        painter.end();
    });
    dialog.exec();
}

} // namespace tesmarin

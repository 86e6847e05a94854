/*
 * Sends a Report's pages to a QPrinter in three ways: directly, after the print dialog, or through
 * the print preview. Each sets the report's page layout on the printer before anything is painted.
 */
#include "report/ReportOutput.h"

#include "report/Report.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace tesmarin {

bool printReport(const Report& report, QPrinter& printer) {
    // Without full-page mode the painter's origin is the top-left of the printable area, which
    // paintPage expects.
    printer.setFullPage(false);
    printer.setPageLayout(report.pageLayout());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    report.paintAll(painter, printer);
    return painter.end();
}

bool printReportWithDialog(const Report& report, QPrinter& printer, QWidget* parent) {
    printer.setPageLayout(report.pageLayout());
    QPrintDialog dialog(&printer, parent);
    // The range choice is turned off because paintAll always prints every page.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return printReport(report, printer);
}

void previewReport(const Report& report, QPrinter& printer, QWidget* parent) {
    printer.setFullPage(false);
    printer.setPageLayout(report.pageLayout());
    QPrintPreviewDialog dialog(&printer, parent);
    // The preview calls this on every repaint. Capturing report by reference holds because exec
    // blocks until the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&report](QPrinter* target) {
        QPainter painter;
        if (!painter.begin(target))
            return;
        report.paintAll(painter, *target);
        painter.end();
    });
    dialog.exec();
}

} // namespace tesmarin

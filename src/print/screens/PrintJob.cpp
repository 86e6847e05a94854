/*
 * Turns a print mode and the PDF box into a destination and back, and runs one job for a filled
 * report: a PDF export, direct printing with or without the printer dialog, or the preview.
 * runPrintJob checks for cut text first, then builds the PDF settings that export and preview
 * share. It makes its own high-resolution QPrinter only when a branch needs one and the output
 * names none. The result flags which branch ran and why it stopped.
 */
#include "print/screens/PrintJob.h"

#include "report/Report.h"
#include "report/screens/ReportOutput.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace tesmarin {

// The pdf flag only matters in direct mode: printDestination(2, true) is Preview, and any other
// mode, such as 0, is Nowhere.
PrintDestination printDestination(int printMode, bool pdf) {
    if (printMode == kPrintDirect)
        return pdf ? PrintDestination::PdfFile : PrintDestination::Printer;
    if (printMode == kPrintPreview)
        return PrintDestination::Preview;
    return PrintDestination::Nowhere;
}

// This is the inverse of printDestination, so printDestination(outputKind, pdf) gives the
// destination back; Nowhere stores 0, which runPrintJob treats as a mode that does nothing.
void PrintJobRequest::setDestination(PrintDestination destination) {
    switch (destination) {
    case PrintDestination::Printer:
    case PrintDestination::PdfFile:
        outputKind = kPrintDirect;
        break;
    case PrintDestination::Preview:
        outputKind = kPrintPreview;
        break;
    case PrintDestination::Nowhere:
        outputKind = 0;
        break;
    }
    pdf = destination == PrintDestination::PdfFile;
}

bool printerInstalled(const PrintOutput& output) {
    return output.printer != nullptr || !QPrinterInfo::availablePrinters().isEmpty();
}

QString noPrinterMessage() {
    return QStringLiteral("プリンタがインストールされていないため印刷できません。\n"
                          "「PDF出力」にチェックを付けると、PDFファイルに出力できます。");
}

PrintJobResult runPrintJob(const Report& report, const PrintJobRequest& request, const PrintOutput& output) {
    PrintJobResult result;
    if (request.outputKind != kPrintDirect && request.outputKind != kPrintPreview)
        return result;
    result.cutText = report.cutTextLabels();
    // In preview mode the confirmation gets pdf false even when request.pdf is set, because only
    // direct mode writes the file.
    const bool pdf = request.outputKind == kPrintDirect && request.pdf;
    if (!result.cutText.isEmpty() && output.confirmCutText && !output.confirmCutText(result.cutText, pdf)) {
        result.cancelled = true;
        return result;
    }
    std::unique_ptr<QPrinter> ownPrinter;
    // The printer is created on first use, so a PDF export or a cancelled job never builds a
    // QPrinter; later calls return the same object, which ownPrinter holds until the function
    // returns.
    auto printer = [&]() -> QPrinter& {
        if (output.printer != nullptr)
            return *output.printer;
        if (!ownPrinter)
            ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        return *ownPrinter;
    };

    PdfSettings settings;
    settings.title = request.pdfTitle;
    settings.author = pdfAuthor();
    settings.creator = pdfAuthor();
    if (request.outputKind == kPrintDirect) {
        if (request.pdf) {
            result.ok = exportReportPdf(report, request.pdfPath, settings, &result.error);
            result.exported = result.ok;
            return result;
        }
        // The printer dialog can still print into a file; printing without
        // it would end silently.
        if (!request.printerDialog && !printerInstalled(output)) {
            result.noPrinter = true;
            result.error = noPrinterMessage();
            return result;
        }
        if (request.printerDialog) {
            // False here also when the user closed the dialog: not a failure.
            result.printed = printReportWithDialog(report, printer(), output.dialogParent);
            return result;
        }
        result.printed = printReport(report, printer());
        if (!result.printed) {
            result.ok = false;
            result.error = QStringLiteral("プリンターに出力できませんでした: ") + printer().printerName();
        }
        return result;
    }
    if (request.outputKind == kPrintPreview) {
        // The preview offers the PDF file the job would have written.
        const PreviewPdf offer{request.pdfPath, settings};
        previewReport(report, printer(), output.dialogParent, request.pdfPath.isEmpty() ? nullptr : &offer,
                      output.previewSeries);
        result.previewed = true;
    }
    return result;
}

} // namespace tesmarin

#pragma once

#include "print/PlanPdf.h"

#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;
class QWidget;

namespace tesmarin {

class Report;
struct PreviewSeries;

// Where a print form sends its output besides PDF files. The forms print on
// the system's default printer and open their dialogs without a parent
// unless told otherwise (tests print into a PDF through a QPrinter).
struct PrintOutput {
    QPrinter* printer = nullptr;     // not owned; nullptr: a QPrinter of the default printer
    QWidget* dialogParent = nullptr; // parent of the printer dialog and the preview
    // Asked before a sheet with text that does not fit its boxes is printed,
    // exported or previewed (labels of the boxes; pdf: the job writes a PDF
    // file); false ends the job with nothing printed. Not set: the job goes on.
    std::function<bool(const QStringList& labels, bool pdf)> confirmCutText;
    // A preview that is one of a series (not owned): its place and "中止".
    const PreviewSeries* previewSeries = nullptr;
};

// printKind: how a job ends.
enum PrintMode : int {
    kPrintDirect = 1,  // print (or export to PDF)
    kPrintPreview = 2, // show the preview
};

// Where a print job goes.
enum class PrintDestination {
    Printer, // print directly (after the printer dialog when one is asked for)
    PdfFile, // write a PDF file instead of printing
    Preview, // show the preview, from which the user prints or exports
    Nowhere, // a print mode the settings do not know: the job does nothing
};

// The destination of a print mode of the settings (PARAM/PRINT: 1 print,
// 2 preview) with the "PDF出力" box (which only turns printing into a file).
PrintDestination printDestination(int printMode, bool pdf);

struct PrintJobRequest {
    int outputKind = kPrintDirect;
    bool pdf = false;           // with kPrintDirect: export to pdfPath instead of printing
    bool printerDialog = false; // with kPrintDirect and no PDF: let the user choose the printer
    QString pdfPath;            // the PDF file; with kPrintPreview the one "PDF出力" proposes
    QString pdfTitle;

    // Sets outputKind and pdf for a destination.
    void setDestination(PrintDestination destination);
};

// What a job did, for the caller and for tests.
struct PrintJobResult {
    bool ok = true; // false when the PDF export or the printer failed
    bool printed = false;
    bool exported = false;
    bool previewed = false;
    bool noPrinter = false; // direct printing found no printer; nothing was printed
    bool cancelled = false; // the user chose not to print a sheet with cut text
    QString error;
    QStringList cutText; // labels of the boxes whose text does not fit
};

// Whether direct printing has somewhere to go: the output names a printer,
// or the system has at least one printer installed.
bool printerInstalled(const PrintOutput& output);

// Whether a job would print directly without a printer to print on (mode
// kPrintDirect, no PDF, no printer dialog).
inline bool printsWithoutPrinter(int outputKind, bool pdf, bool printerDialog, const PrintOutput& output) {
    return outputKind == kPrintDirect && !pdf && !printerDialog && !printerInstalled(output);
}

// What the user hears when direct printing finds no printer.
QString noPrinterMessage();

// Prints, exports or previews a filled report as the request says. A PDF
// export failure or a printer that refuses the job gives ok = false (a
// printer dialog the user closes does not); a mode other than 1 or 2 does
// nothing. A sheet with text that does not fit is first put to
// output.confirmCutText.
PrintJobResult runPrintJob(const Report& report, const PrintJobRequest& request, const PrintOutput& output);

} // namespace tesmarin

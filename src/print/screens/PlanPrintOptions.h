#pragma once

#include "print/screens/PrintJob.h"

#include <QString>

namespace tesmarin {

// How a plan sheet is printed: the choices of the editor's top bar and the
// print mode of the settings.
struct PlanPrintOptions {
    // The continuation count printed on the sheet; 1 is a first plan.
    int continuationCount = 1;
    // Keep the stamp grid of the 2024 and 2026 sheets ("ゴム印あり").
    bool stampGrid = false;
    // Printer, PDF file or preview.
    PrintDestination destination = PrintDestination::Printer;
    // With PdfFile: the file written; empty, the plan's file name in the PDF
    // folder (planPdfPath).
    QString pdfFile = QString();
    // With Printer: the printer dialog first ("プリンタ選択").
    bool choosePrinter = false;
    // The size of the goal texts, 1 (as designed) to 3 ("文字サイズ").
    int goalTextSize = 1;
};

} // namespace tesmarin

#pragma once

// The plan editors' calls into the printed sheets: one function per form
// revision, each taking the plan as read back after saving.

#include "db/ClinicRecords.h"
#include "print/screens/PrintJob.h"

#include <QString>
#include <QStringList>

namespace tesmarin {

// The options of the editor's top bar and settings, as the print forms take
// them.
struct PlanPrintOptions {
    int count = 1;           // continuation count (pinCnt)
    int stamp = 0;           // 1: keep the stamp grid (pinITKbn, "ゴム印あり")
    int mode = kPrintDirect; // PARAM/PRINT: 1 print, 2 preview (pinPrtKbn)
    int pdf = 0;             // 1: export to PDF (pinPdfKbn, "PDF出力")
    int choosePrinter = 0;   // 1: printer dialog first (pinSetPrt, "プリンタ選択")
    int textSize = 1;        // 1-3: goal text size (pinMoji)
};

struct PlanPrintResult {
    bool ok = true;         // false only when the PDF export failed
    QString error;          // why, when it failed
    QString pdfPath;        // the PDF file written or tried, when one was asked for
    bool noPrinter = false; // direct printing found no printer; nothing was printed
    QStringList cutText;    // boxes whose text does not fit (see PrintOutput::confirmCutText)
};

// The 2024 sheets: the first-plan layout for count 1, the continuation
// layout otherwise.
PlanPrintResult printPlan2024Sheet(const StoredPlan& plan, const PlanPrintOptions& options,
                                   const PrintOutput& output);
// The 2026 sheet, one layout whatever the count.
PlanPrintResult printPlan2026Sheet(const StoredPlan& plan, const PlanPrintOptions& options,
                                   const PrintOutput& output);
// The 2022 sheet (Data/VERSION 1), shown in the preview (modal); printing
// and export are done from there.
PlanPrintResult printPlan2022Sheet(const StoredPlan& plan, int count, const PrintOutput& output);

} // namespace tesmarin

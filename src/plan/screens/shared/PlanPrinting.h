#pragma once

// The plan editors' calls into the printed sheets: the sheets a print
// decision names (PlanRevision's printDecision), each taking the plan as read
// back after saving.

#include "db/ClinicRecords.h"
#include "plan/model/PlanRevision.h"
#include "print/screens/PlanPrintOptions.h"
#include "print/screens/PrintJob.h"

#include <QString>
#include <QStringList>

namespace tesmarin {

struct PlanPrintResult {
    bool ok = true;         // false only when the PDF export failed
    QString error;          // why, when it failed
    QString pdfPath;        // the PDF file written, when one was asked for
    bool noPrinter = false; // direct printing found no printer; nothing was printed
    QStringList cutText;    // boxes whose text does not fit (see PrintOutput::confirmCutText)
};

// Prints the plan on the sheets named: the 2022 sheet in the preview (modal;
// printing and export are done from there), the 2024 first-plan sheet for a
// continuation count of 1 and the continuation sheet otherwise, the 2024
// first-plan sheet alone, or the 2026 sheet. PrintedSheets::None prints
// nothing.
PlanPrintResult printPlanSheets(PrintedSheets sheets, const StoredPlan& plan, const PlanPrintOptions& options,
                                const PrintOutput& output);

} // namespace tesmarin

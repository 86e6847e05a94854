#pragma once

#include "db/ClinicRecords.h"
#include "print/screens/PlanPrintOptions.h"
#include "print/screens/PrintJob.h"

namespace tesmarin {

class Report;

// What a plan sheet's print job did and the PDF file it wrote (empty when
// it wrote none).
struct PlanSheetJob {
    PrintJobResult result;
    QString pdfPath;
};

// Runs the job of a filled plan sheet as the options say: the PDF is named
// after the plan (planFileStem) in the PDF folder unless the options name a
// file, and titled "生活習慣病　療養計画書".
PlanSheetJob runPlanSheetJob(const Report& sheet, const StoredPlan& plan, const PlanPrintOptions& options,
                             const PrintOutput& output);

} // namespace tesmarin

/*
 * Wraps each sheet's print form. Each function builds the form on the stack, gives it the output,
 * calls the layout that fits the revision and the count, and copies the outcome of the form's last
 * job into a PlanPrintResult.
 */
#include "plan/screens/shared/PlanPrinting.h"

#include "print/screens/PlanSheet2022Print.h"
#include "print/screens/PlanSheet2026Print.h"
#include "print/screens/PlanSheets2024Print.h"

namespace tesmarin {

namespace {
// Shared by the 2024 and 2026 sheets. The error, noPrinter and cutText come from the form's last
// job, and pdfPath from its last PDF path.
template <typename Form> PlanPrintResult resultOf(const Form& form, bool ok) {
    PlanPrintResult result;
    result.ok = ok;
    result.error = form.lastJob().error;
    result.pdfPath = form.lastPdfPath();
    result.noPrinter = form.lastJob().noPrinter;
    result.cutText = form.lastJob().cutText;
    return result;
}
} // namespace

PlanPrintResult printPlan2024Sheet(const StoredPlan& plan, const PlanPrintOptions& options,
                                   const PrintOutput& output) {
    PlanSheets2024Print form;
    form.setOutput(output);
    // Only count 1 takes PrintSet; every other count, including 0, takes PrintSet_Keizoku.
    const bool ok = options.count == 1
                        ? form.PrintSet(plan, options.count, options.stamp, options.mode, options.pdf,
                                        options.choosePrinter, options.textSize)
                        : form.PrintSet_Keizoku(plan, options.count, options.stamp, options.mode, options.pdf,
                                                options.choosePrinter, options.textSize);
    return resultOf(form, ok);
}

PlanPrintResult printPlan2026Sheet(const StoredPlan& plan, const PlanPrintOptions& options,
                                   const PrintOutput& output) {
    PlanSheet2026Print form;
    form.setOutput(output);
    const bool ok = form.PrintSet_Keizoku(plan, options.count, options.stamp, options.mode, options.pdf,
                                          options.choosePrinter, options.textSize);
    return resultOf(form, ok);
}

// Only the count is passed, not the top-bar options. pdfPath and noPrinter keep their defaults.
PlanPrintResult printPlan2022Sheet(const StoredPlan& plan, int count, const PrintOutput& output) {
    PlanSheet2022Print form;
    form.setOutput(output);
    PlanPrintResult result;
    result.ok = form.PrintSet(plan, count);
    result.error = form.lastJob().error;
    result.cutText = form.lastJob().cutText;
    return result;
}

} // namespace tesmarin

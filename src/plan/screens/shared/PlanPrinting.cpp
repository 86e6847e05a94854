#include "plan/screens/shared/PlanPrinting.h"

#include "print/screens/PlanSheet2022Print.h"
#include "print/screens/PlanSheet2026Print.h"
#include "print/screens/PlanSheets2024Print.h"

namespace tesmarin {

namespace {
template <typename Form> PlanPrintResult resultOf(const Form& form, bool ok, const QString& pdfPath) {
    PlanPrintResult result;
    result.ok = ok;
    result.error = form.lastJob().error;
    result.pdfPath = pdfPath;
    result.noPrinter = form.lastJob().noPrinter;
    result.cutText = form.lastJob().cutText;
    return result;
}
} // namespace

PlanPrintResult printPlanSheets(PrintedSheets sheets, const StoredPlan& plan, const PlanPrintOptions& options,
                                const PrintOutput& output) {
    switch (sheets) {
    case PrintedSheets::Sheet2022: {
        PlanSheet2022Print form;
        form.setOutput(output);
        const bool ok = form.preview(plan, options.continuationCount);
        return resultOf(form, ok, QString());
    }
    case PrintedSheets::Sheets2024:
    case PrintedSheets::First2024Preview: {
        PlanSheets2024Print form;
        form.setOutput(output);
        const bool first = sheets == PrintedSheets::First2024Preview || options.continuationCount == 1;
        const bool ok =
            first ? form.printFirstSheet(plan, options) : form.printContinuationSheet(plan, options);
        return resultOf(form, ok, form.lastPdfPath());
    }
    case PrintedSheets::Sheet2026: {
        PlanSheet2026Print form;
        form.setOutput(output);
        const bool ok = form.print(plan, options);
        return resultOf(form, ok, form.lastPdfPath());
    }
    case PrintedSheets::None:
        break;
    }
    return PlanPrintResult{};
}

} // namespace tesmarin

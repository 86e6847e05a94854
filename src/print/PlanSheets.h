#pragma once

// Filling the plan sheets from a plan record. Each function fills the named
// objects of a freshly loaded template; nothing here opens a window.

#include "plan/model/PlanSheet.h"

#include <QString>

namespace tesmarin {

class Report;
struct StoredPlan;

// Loads the template of a sheet (compiled-in resource).
Report loadPlanSheet(PlanSheet sheet);
// Loads a template of the print library by its file name ("patient_list.json").
Report loadPrintTemplate(const QString& fileName);

// What the 2024 and 2026 fill steps take besides the plan.
struct PlanFillOptions {
    int count = 1;        // continuation count: 1 = first plan
    int goalTextSize = 1; // goal text size: 1 as designed, 2 = 10 pt, 3 = 8 pt
    // PARAM/KBN3 = "1": the daily-activity text is printed without the
    // example "例：１日１万歩・".
    bool omitActivityExample = false;
};

// The options of a print job as the settings give them (PARAM/KBN3).
PlanFillOptions planFillOptionsFromSettings(int count, int goalTextSize);

void fillPlan2024First(Report& report, const StoredPlan& plan, const PlanFillOptions& options);
void fillPlan2024Continuation(Report& report, const StoredPlan& plan, const PlanFillOptions& options);
void fillPlan2026(Report& report, const StoredPlan& plan, const PlanFillOptions& options);
// The 2022 sheet: its own rules (count only).
void fillPlan2022(Report& report, const StoredPlan& plan, int count);

// Shows every circle of a sheet, whatever the plan chose: a proof of the
// circles' places around their words.
void showEveryCircle(Report& report);

// Hides the stamp grid of the goal block (captions StampCaption95-StampCaption113, cells
// Shape12-Shape52) of a 2024 or 2026 sheet.
void hideStampGrid(Report& report);

} // namespace tesmarin

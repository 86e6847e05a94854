#pragma once

// Filling the plan sheets from a plan record. Each function fills the named
// objects of a freshly loaded template; nothing here opens a window.
//
// The templates name an object that shows a plan field by the field
// ("Height", "Nutrition_2", "Height_Filled": make_templates.py says how);
// such an object shows the field's stored column as the plan's column tables
// declare it, unless the sheet has a rule of its own for the field (a box
// the 2022 sheet derives from several columns, a circled choice with a
// default word, the goal texts' size, the yes/no pairs). The other filled
// objects have names of their own (PatientNameOnSheet, EntryDateYear,
// ContinuationCount...).

#include "plan/model/PlanField.h"
#include "plan/model/PlanSheet.h"

#include <QString>
#include <QStringList>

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

// The objects of a sheet (as loaded by loadPlanSheet) that are named by a
// field but that neither the field's stored column nor a rule of the sheet
// fills: a template fault, such as a check box named by a text field without
// "_Filled" or a field that has no column. The templates have none.
QStringList unfilledPlanSheetObjects(const Report& report, PlanSheet sheet);

// The objects of a sheet's template named by the field, in drawing order.
QStringList planSheetObjectsOf(PlanSheet sheet, PlanField field);

// Shows every circle of a sheet, whatever the plan chose: a proof of the
// circles' places around their words.
void showEveryCircle(Report& report);

// Hides the stamp grid of the goal block (captions StampCaption95-StampCaption113, cells
// Shape12-Shape52) of a 2024 or 2026 sheet.
void hideStampGrid(Report& report);

} // namespace tesmarin

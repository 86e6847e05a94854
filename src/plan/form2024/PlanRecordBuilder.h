#pragma once

// The plan record built from what the 2024 and 2026 editors show, without a
// window. The screen collects its controls into PlanScreenValues; these
// functions write every column of the plan table that the editors own.

#include "db/ClinicRecords.h"
#include "plan/shared/PlanColumns.h"

#include <QStringList>

namespace tesmarin {

// Empties every guidance, test-flag and staff column of the record, those of
// the 2022 form included (medication, problems, facility use, health checks,
// consent, staff names, second doctor): the 2024 and 2026 forms never write
// them, so a plan saved here holds them as 0 or empty.
void Plan2_ClearData(StoredPlan& record);

// Clears the guidance columns, then writes diet, exercise, smoking, other
// lifestyle, nutrition and the flags of the section boxes.
void Plan2_SaveData(const PlanScreenValues& values, StoredPlan& record);

// Writes the header (chart number, creation date, printed date, patient
// particulars as shown, age, main disease), the current and goal values, the
// three goal texts, the doctor (Doctor, already resolved by the screen) and
// the blood and other tests. The blood-draw date takes the year of today.
void SaveData(const PlanScreenValues& values, StoredPlan& record);

// The doctor name saved with the plan: the text box, trimmed; when it is
// empty and the choice list holds names, the list's text, trimmed.
QString resolveDoctorName(const QString& textBox, const QString& listText, int listCount);

// The sections of the 2024/2026 editor: its controls and their columns.
// Goal boxes, BMI and the three goal texts (page 1).
PlanSection goalColumns2024();
// Diet (page 1), exercise, smoking and other lifestyle (page 2), with the
// section boxes: PlanGuidanceColumns, GuidanceForm::Form2024.
// The heading boxes of the test sections, kept as ticked.
PlanSection testFlagColumns2024();

} // namespace tesmarin

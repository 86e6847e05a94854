#pragma once

// The plan record of the 2022 form (two sheets) built from what the sheets
// show, the refusal of an empty plan and the store side of its save, without
// a window. Columns that the 2022 sheets do not own keep the values of the
// record as loaded.

#include "core/AppSettings.h"
#include "core/Result.h"
#include "db/ClinicRecords.h"
#include "plan/shared/PlanColumns.h"

#include <QString>
#include <QStringList>
#include <array>

namespace tesmarin {

class ClinicStores;

// Writes the columns of the first sheet: patient particulars, diseases,
// creation date, the measured values and goals, the blood tests, the
// interview, the two goal texts and the doctor (Doctor, already resolved by
// the screen). COUNT, PDATE, BMI, AGE, JYOKYO, KNS_ETC, the section flags
// and the lipid heading flags are left as they are.
void Plan2022_SaveSheet1(const PlanScreenValues& values, const QString& patientNo, StoredPlan& record);

// Empties the columns the second sheet writes (diet, exercise, smoking,
// other lifestyle, medication, problems, facility use, health checks,
// consent, staff names and the second doctor). The typed exercise wordings,
// the list flags of alcohol and snacks and KATEI are not the second sheet's
// and stay.
void Plan2022_ClearSheet2(StoredPlan& record);

// Clears, then writes the columns of the second sheet. The staff and doctor
// names are read from the name fields (already resolved by the screen).
void Plan2022_SaveSheet2(const PlanScreenValues& values, StoredPlan& record);

// A yes/no pair of boxes as stored: 1 for "有", 0 for "無"; "無" wins when
// both are ticked, 0 when neither is.
int yesNoFlag(bool yes, bool no);

// A plan with no blood pressure (current or goal), no HbA1c (current or
// goal) and no achievement goal is not saved, and nothing is said.
bool plan2022IsEmpty(const PlanScreenValues& values);

// The names a name list offers: rows of the kind (1 doctor, 2 staff) whose
// name, trimmed, is not empty, in table order.
QStringList namesOfKind(const DoctorRecords& rows, int kind);

// The name saved for a name field with a list beside it: the field, trimmed,
// or the list's text, trimmed, when the field is empty.
QString nameFromFieldOrList(const QString& field, const QString& listText);

// The store side of the 2022 save: CNT = the patient's highest CNT + 1,
// RDATE/RTIME = now, then the row of (PATIENT_NO, KDATE) is replaced in one
// unit with marking the patient as having a plan.
// COUNT is not touched. A failure (nothing stored) carries the reason.
Result savePlan2022(ClinicStores& access, StoredPlan& record);

// The goal texts of the first sheet (AchievementGoal achievement, ActionGoal action).
PlanSection goalTextColumns2022();
// The sections of the second sheet, in the order it shows them: the
// guidance sections with its staff names, then medication and notes.
std::array<PlanSection, 5> secondSheetSections2022();

// The settings of the staff names of the diet, exercise, smoking, other and
// medication sections.
const QList<settings::TextSetting>& staffNameKeys();

} // namespace tesmarin

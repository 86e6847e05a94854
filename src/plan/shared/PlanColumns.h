#pragma once

// Which control of an editor holds which column of the plan table, declared
// as tables, and the one builder that copies between what the controls show
// and a plan record, in both directions. Every editor declares its sections
// with these tables; the columns every form revision binds to the same
// controls (diseases, measured values, blood tests, interview, nutrition)
// are declared once here. Plain code: tests run it without a window.

#include "db/ClinicRecords.h"
#include "plan/shared/PlanScreenValues.h"

#include <QStringList>
#include <span>

namespace tesmarin {

// How a control's value is stored in its column.
enum class FieldKind {
    Text,   // edit field, stored trimmed; shown as stored
    Memo,   // multi-line text, stored as written (line breaks and blanks kept)
    Check,  // check box, stored 1 when ticked, else 0
    Choice, // choice list, stored as its position + 1, 0 when nothing is chosen
    Number, // edit field of a whole number, 0 when empty or not a whole number;
            // a 0 shows as an empty field
};

// One control and the plan column it fills: exactly one of text and number
// is set, as the kind asks.
struct FieldColumn {
    PlanField field;
    FieldKind kind;
    QString StoredPlan::*text;
    int StoredPlan::*number;
};

constexpr FieldColumn textColumn(PlanField field, QString StoredPlan::*column) {
    return {field, FieldKind::Text, column, nullptr};
}
constexpr FieldColumn memoColumn(PlanField field, QString StoredPlan::*column) {
    return {field, FieldKind::Memo, column, nullptr};
}
constexpr FieldColumn checkColumn(PlanField field, int StoredPlan::*column) {
    return {field, FieldKind::Check, nullptr, column};
}
constexpr FieldColumn choiceColumn(PlanField field, int StoredPlan::*column) {
    return {field, FieldKind::Choice, nullptr, column};
}
constexpr FieldColumn numberColumn(PlanField field, int StoredPlan::*column) {
    return {field, FieldKind::Number, nullptr, column};
}

// The controls of one section of an editor and their columns.
using PlanSection = std::span<const FieldColumn>;

// Screen → record: writes every column of the section from what its
// controls show.
void writeColumns(PlanSection section, const PlanScreenValues& values, StoredPlan& record);

// Empties every column of the section (texts empty, numbers 0).
void clearColumns(PlanSection section, StoredPlan& record);

// Record → screen: what each control of the section shows for the record
// (texts, ticks, list positions: stored position - 1, -1 for none).
PlanScreenValues valuesOfColumns(PlanSection section, const StoredPlan& record);

// Whole numbers of the guidance sections: the number typed, 0 when empty or
// not a whole number.
int wholeNumberOrZero(const QString& text);

// A field a number is typed into, with the name a refusal gives it: whole
// numbers (counts, days, months, years) or decimals (measured values).
struct NumberField {
    PlanField field;
    const char* caption;
    bool whole;
};

// The refusal of what a number field holds: empty when the field is empty
// or holds a number of its kind (full-width digits count), else the warning
// that names the field and what it holds.
QString numberFieldRefusal(const NumberField& field, const QString& text);

// The number fields every editor has under the same names: the birthday of
// the patient panel, the measured values and the blood tests.
std::span<const NumberField> commonNumberFields();
// The name a refusal gives one of those fields ("目標体重" for GoalWeight), so
// that every message about a field names it alike; empty for another name.
QString commonNumberFieldCaption(PlanField field);

// The birthday of the patient panel: era list position (-1 none), era year,
// month and day as typed → "yyyymmdd", empty when not a valid date.
QString birthdayFromPanel(int eraIndex, const QString& year, const QString& month, const QString& day);

// The measured values that "前回DO" empties for the next plan.
std::span<const PlanField> doSetClearedFields();

// ---- the sections every form binds to the same controls ----

// The header every form writes: the creation date as stored, the patient's
// name and sex as the panel shows them, the doctor and the other test.
PlanSection headerColumns();
// The main disease: diabetes, hypertension, dyslipidaemia.
PlanSection diseaseColumns();
// Height, weights, waists and blood pressures as typed.
PlanSection measuredValueColumns();
// The blood tests: glucose timing, hours, glucose, HbA1c now and goal,
// lipids and the other value.
PlanSection bloodTestColumns();
// The interview boxes.
PlanSection interviewColumns();
// Nutrition and the exercise ECG.
PlanSection nutritionColumns();

// What every form writes from its first sheet: the creation date (CreationDateStored),
// the patient as the panel shows it (name, sex, birthday), the doctor
// (Doctor, already resolved by the screen), the other test (OtherTest), the
// blood-draw date (BloodDrawMonth/BloodDrawDay with the year of today) and the disease,
// measured value, blood test and interview sections.
void writeCommonColumns(const PlanScreenValues& values, StoredPlan& record);

} // namespace tesmarin

/*
 * Tables pair each screen field with a member of StoredPlan through a pointer-to-member, grouped
 * into sections, and a few loops walk a section, switching on the column's kind to copy values
 * between a record and PlanScreenValues in either direction or to empty the record's columns. The
 * number-field table feeds the refusal check before saving. writeCommonColumns joins the header,
 * the birthday, the blood-draw date and four shared sections into the write that every form does
 * from its first sheet. Every table has static storage, so the spans returned from here stay valid
 * for the whole program.
 */
#include "plan/shared/PlanColumns.h"

#include "core/DateHelpers.h"
#include "core/TextHelpers.h"

#include <limits>

namespace tesmarin {

namespace {

// Turns a stored whole number back into edit text: 5 shows as "5", while 0 or any negative value
// shows as an empty field.
QString numberText(int value) {
    return value > 0 ? QString::number(value) : QString();
}

// Each table entry carries only the pointer its kind needs, either text or number, so the loops
// below can dereference it without checking again.
constexpr FieldColumn kDiseases[] = {
    checkColumn(PlanField::Diabetes, &StoredPlan::SYUBYO1),
    checkColumn(PlanField::Hypertension, &StoredPlan::SYUBYO2),
    checkColumn(PlanField::Dyslipidaemia, &StoredPlan::SYUBYO3),
};

constexpr FieldColumn kMeasuredValues[] = {
    textColumn(PlanField::Height, &StoredPlan::SINCHO),
    textColumn(PlanField::Weight, &StoredPlan::TAIJYU1),
    textColumn(PlanField::GoalWeight, &StoredPlan::TAIJYU2),
    textColumn(PlanField::Waist, &StoredPlan::HUKUI1),
    textColumn(PlanField::GoalWaist, &StoredPlan::HUKUI2),
    textColumn(PlanField::Systolic, &StoredPlan::SYUSYUKU1),
    textColumn(PlanField::Diastolic, &StoredPlan::KAKUCHO1),
    textColumn(PlanField::GoalSystolic, &StoredPlan::SYUSYUKU2),
    textColumn(PlanField::GoalDiastolic, &StoredPlan::KAKUCHO2),
};

constexpr FieldColumn kBloodTests[] = {
    checkColumn(PlanField::Fasting, &StoredPlan::KUHUKU),
    checkColumn(PlanField::AnyTime, &StoredPlan::ZUIJI),
    checkColumn(PlanField::AfterMeal, &StoredPlan::SYOKUGO),
    textColumn(PlanField::HoursAfterMeal, &StoredPlan::KTIME),
    textColumn(PlanField::Glucose, &StoredPlan::KETTO),
    textColumn(PlanField::HbA1c, &StoredPlan::HBA1C1),
    textColumn(PlanField::GoalHbA1c, &StoredPlan::HBA1C2),
    textColumn(PlanField::TotalCholesterol, &StoredPlan::SOKORE),
    textColumn(PlanField::Triglycerides, &StoredPlan::CHUSEI),
    textColumn(PlanField::HdlCholesterol, &StoredPlan::HDL),
    textColumn(PlanField::LdlCholesterol, &StoredPlan::LDL),
    textColumn(PlanField::OtherBloodTest, &StoredPlan::ETC2),
};

constexpr FieldColumn kInterview[] = {
    checkColumn(PlanField::InterviewDiet, &StoredPlan::MONSIN1),
    checkColumn(PlanField::InterviewExercise, &StoredPlan::MONSIN2),
    checkColumn(PlanField::InterviewSmoking, &StoredPlan::MONSIN3),
    checkColumn(PlanField::InterviewDental, &StoredPlan::MONSIN4),
    checkColumn(PlanField::InterviewOtherLife, &StoredPlan::MONSIN5),
};

constexpr FieldColumn kNutrition[] = {
    choiceColumn(PlanField::Nutrition, &StoredPlan::EIYO),
    checkColumn(PlanField::ExerciseEcg, &StoredPlan::UNDOHUKA),
};

// The patient as the panel shows it, the creation date, the doctor and the
// other test.
constexpr FieldColumn kHeader[] = {
    textColumn(PlanField::CreationDateStored, &StoredPlan::KDATE),
    textColumn(PlanField::PatientName, &StoredPlan::PATIENT_NM),
    choiceColumn(PlanField::Sex, &StoredPlan::SEX),
    textColumn(PlanField::Doctor, &StoredPlan::DR_NM),
    textColumn(PlanField::OtherTest, &StoredPlan::ETC),
};

// clang-format off
constexpr NumberField kCommonNumberFields[] = {
    {PlanField::BirthYear,  "生年月日（年）",          true},
    {PlanField::BirthMonth,  "生年月日（月）",          true},
    {PlanField::BirthDay,  "生年月日（日）",          true},
    {PlanField::Height,  "身長",                    false},
    {PlanField::Weight,  "体重",                    false},
    {PlanField::GoalWeight,  "目標体重",                false},
    {PlanField::GoalBmi,  "BMI",                     false},
    {PlanField::Waist, "腹囲",                    false},
    {PlanField::GoalWaist, "目標腹囲",                false},
    {PlanField::Systolic, "血圧（収縮期）",          false},
    {PlanField::Diastolic, "血圧（拡張期）",          false},
    {PlanField::GoalSystolic, "目標血圧（収縮期）",      false},
    {PlanField::GoalDiastolic, "目標血圧（拡張期）",      false},
    {PlanField::BloodDrawMonth, "採血日（月）",            true},
    {PlanField::BloodDrawDay, "採血日（日）",            true},
    {PlanField::HoursAfterMeal, "食後時間",                false},
    {PlanField::Glucose, "血糖",                    false},
    {PlanField::HbA1c, "HbA1c",                   false},
    {PlanField::GoalHbA1c, "目標HbA1c",               false},
    {PlanField::TotalCholesterol, "総コレステロール",        false},
    {PlanField::Triglycerides, "中性脂肪",                false},
    {PlanField::HdlCholesterol, "HDLコレステロール",       false},
    {PlanField::LdlCholesterol, "LDLコレステロール",       false},
};
// clang-format on

} // namespace

QString numberFieldRefusal(const NumberField& field, const QString& text) {
    // Full-width digits are first turned into half-width ones. A field that is empty after this is
    // never refused.
    const QString typed = halfWidthNumberText(text);
    if (typed.isEmpty())
        return {};
    // Digits, and one decimal point where the field takes decimals: "1e2",
    // "-5" or "1,700" are refused though a number parser would read them.
    bool ok = isTypedNumber(typed, !field.whole);
    // A whole-number field must also parse as an integer. A decimal field must also pass
    // parseTypedDecimal, which is asked only for its verdict.
    if (ok && field.whole)
        parseInteger(typed, &ok);
    else if (ok)
        ok = parseTypedDecimal(typed, nullptr);
    if (ok)
        return {};
    // The warning quotes what the user typed, trimmed, not the half-width form, so it shows the
    // text as it appears on screen.
    return QStringLiteral("%1「%2」は数値ではありません。数値を入力してください。")
        .arg(QString::fromUtf8(field.caption), text.trimmed());
}

std::span<const NumberField> commonNumberFields() {
    return kCommonNumberFields;
}

QString commonNumberFieldCaption(PlanField wanted) {
    // Linear search in table order, where the first match wins. A field that is not in the table
    // gets an empty caption.
    for (const NumberField& field : kCommonNumberFields) {
        if (field.field == wanted)
            return QString::fromUtf8(field.caption);
    }
    return {};
}

void writeColumns(PlanSection section, const PlanScreenValues& v, StoredPlan& r) {
    // Text columns are stored trimmed while Memo columns keep their blanks and line breaks. Number
    // columns that are not whole numbers, or that overflow, are stored as 0.
    for (const FieldColumn& column : section) {
        switch (column.kind) {
        case FieldKind::Text:
            r.*column.text = v.trimmed(column.field);
            break;
        case FieldKind::Memo:
            r.*column.text = v.text(column.field);
            break;
        case FieldKind::Check:
            r.*column.number = v.flag(column.field);
            break;
        case FieldKind::Choice:
            r.*column.number = v.stored(column.field);
            break;
        case FieldKind::Number:
            r.*column.number = wholeNumberOrZero(v.text(column.field));
            break;
        }
    }
}

void clearColumns(PlanSection section, StoredPlan& r) {
    for (const FieldColumn& column : section) {
        // Chooses the column by its pointer rather than by its kind, which depends on exactly one
        // of the two pointers being set.
        if (column.text != nullptr)
            (r.*column.text).clear();
        else
            r.*column.number = 0;
    }
}

PlanScreenValues valuesOfColumns(PlanSection section, const StoredPlan& r) {
    PlanScreenValues values;
    for (const FieldColumn& column : section) {
        const PlanField name = column.field;
        switch (column.kind) {
        case FieldKind::Text:
        case FieldKind::Memo:
            values.setText(name, r.*column.text);
            break;
        case FieldKind::Check:
            values.setChecked(name, r.*column.number == 1);
            break;
        case FieldKind::Choice:
            // A stored position is 1-based and 0 means none, so stored 3 chooses list index 2 and
            // stored 0 gives -1, meaning nothing is chosen.
            values.setChoice(name, r.*column.number - 1);
            break;
        case FieldKind::Number:
            values.setText(name, numberText(r.*column.number));
            break;
        }
    }
    return values;
}

int wholeNumberOrZero(const QString& text) {
    bool ok = false;
    // For example "３０" becomes "30" and returns 30. Both "3000000000", which is beyond int's
    // range, and "abc" return 0.
    const qint64 value = parseInteger(halfWidthNumberText(text), &ok);
    if (!ok || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(value);
}

QString birthdayFromPanel(int eraIndex, const QString& year, const QString& month, const QString& day) {
    // Builds the era digit (list index + 1, so index -1 gives "0") followed by the half-width
    // year, month and day, then lets receiptDateToYmd turn that string into a date.
    return receiptDateToYmd(QString::number(eraIndex + 1) + halfWidthNumberText(year) +
                            halfWidthNumberText(month) + halfWidthNumberText(day));
}

PlanSection headerColumns() {
    return kHeader;
}

PlanSection diseaseColumns() {
    return kDiseases;
}

PlanSection measuredValueColumns() {
    return kMeasuredValues;
}

PlanSection bloodTestColumns() {
    return kBloodTests;
}

PlanSection interviewColumns() {
    return kInterview;
}

PlanSection nutritionColumns() {
    return kNutrition;
}

std::span<const PlanField> doSetClearedFields() {
    // Function-local static storage keeps the returned span valid after the call returns.
    static constexpr PlanField fields[] = {
        PlanField::Weight,         PlanField::GoalBmi,
        PlanField::Systolic,       PlanField::Diastolic,
        PlanField::Waist,          PlanField::Glucose,
        PlanField::HbA1c,          PlanField::TotalCholesterol,
        PlanField::Triglycerides,  PlanField::HdlCholesterol,
        PlanField::LdlCholesterol, PlanField::OtherBloodTest,
    };
    return fields;
}

void writeCommonColumns(const PlanScreenValues& v, StoredPlan& r) {
    // The header goes first, and then the two dates that are built from several fields. The
    // nutrition section is not written here.
    writeColumns(kHeader, v, r);
    r.BIRTHDAY = birthdayFromPanel(v.choice(PlanField::BirthEra), v.text(PlanField::BirthYear),
                                   v.text(PlanField::BirthMonth), v.text(PlanField::BirthDay));
    // The blood-draw date takes the current year from ymdOfThisYear, since the screen holds only a
    // month and a day.
    r.SAIKETUDAY = ymdOfThisYear(halfWidthNumberText(v.text(PlanField::BloodDrawMonth)),
                                 halfWidthNumberText(v.text(PlanField::BloodDrawDay)));
    for (PlanSection section :
         {diseaseColumns(), measuredValueColumns(), bloodTestColumns(), interviewColumns()})
        writeColumns(section, v, r);
}

} // namespace tesmarin

#include "plan/shared/PlanColumns.h"

#include "core/DateHelpers.h"
#include "core/TextHelpers.h"

#include <limits>

namespace tesmarin {

namespace {

QString numberText(int value) {
    return value > 0 ? QString::number(value) : QString();
}

constexpr FieldColumn kDiseases[] = {
    checkColumn(PlanField::Diabetes, &TTESMARIN::SYUBYO1),
    checkColumn(PlanField::Hypertension, &TTESMARIN::SYUBYO2),
    checkColumn(PlanField::Dyslipidaemia, &TTESMARIN::SYUBYO3),
};

constexpr FieldColumn kMeasuredValues[] = {
    textColumn(PlanField::Height, &TTESMARIN::SINCHO),
    textColumn(PlanField::Weight, &TTESMARIN::TAIJYU1),
    textColumn(PlanField::GoalWeight, &TTESMARIN::TAIJYU2),
    textColumn(PlanField::Waist, &TTESMARIN::HUKUI1),
    textColumn(PlanField::GoalWaist, &TTESMARIN::HUKUI2),
    textColumn(PlanField::Systolic, &TTESMARIN::SYUSYUKU1),
    textColumn(PlanField::Diastolic, &TTESMARIN::KAKUCHO1),
    textColumn(PlanField::GoalSystolic, &TTESMARIN::SYUSYUKU2),
    textColumn(PlanField::GoalDiastolic, &TTESMARIN::KAKUCHO2),
};

constexpr FieldColumn kBloodTests[] = {
    checkColumn(PlanField::Fasting, &TTESMARIN::KUHUKU),
    checkColumn(PlanField::AnyTime, &TTESMARIN::ZUIJI),
    checkColumn(PlanField::AfterMeal, &TTESMARIN::SYOKUGO),
    textColumn(PlanField::HoursAfterMeal, &TTESMARIN::KTIME),
    textColumn(PlanField::Glucose, &TTESMARIN::KETTO),
    textColumn(PlanField::HbA1c, &TTESMARIN::HBA1C1),
    textColumn(PlanField::GoalHbA1c, &TTESMARIN::HBA1C2),
    textColumn(PlanField::TotalCholesterol, &TTESMARIN::SOKORE),
    textColumn(PlanField::Triglycerides, &TTESMARIN::CHUSEI),
    textColumn(PlanField::HdlCholesterol, &TTESMARIN::HDL),
    textColumn(PlanField::LdlCholesterol, &TTESMARIN::LDL),
    textColumn(PlanField::OtherBloodTest, &TTESMARIN::ETC2),
};

constexpr FieldColumn kInterview[] = {
    checkColumn(PlanField::InterviewDiet, &TTESMARIN::MONSIN1),
    checkColumn(PlanField::InterviewExercise, &TTESMARIN::MONSIN2),
    checkColumn(PlanField::InterviewSmoking, &TTESMARIN::MONSIN3),
    checkColumn(PlanField::InterviewDental, &TTESMARIN::MONSIN4),
    checkColumn(PlanField::InterviewOtherLife, &TTESMARIN::MONSIN5),
};

constexpr FieldColumn kNutrition[] = {
    choiceColumn(PlanField::Nutrition, &TTESMARIN::EIYO),
    checkColumn(PlanField::ExerciseEcg, &TTESMARIN::UNDOHUKA),
};

// The patient as the panel shows it, the creation date, the doctor and the
// other test.
constexpr FieldColumn kHeader[] = {
    textColumn(PlanField::CreationDateStored, &TTESMARIN::KDATE),
    textColumn(PlanField::PatientName, &TTESMARIN::PATIENT_NM),
    choiceColumn(PlanField::Sex, &TTESMARIN::SEX),
    textColumn(PlanField::Doctor, &TTESMARIN::DR_NM),
    textColumn(PlanField::OtherTest, &TTESMARIN::ETC),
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
    const QString typed = halfWidthNumberText(text);
    if (typed.isEmpty())
        return {};
    // Digits, and one decimal point where the field takes decimals: "1e2",
    // "-5" or "1,700" are refused though a number parser would read them.
    bool ok = isTypedNumber(typed, !field.whole);
    if (ok && field.whole)
        parseInteger(typed, &ok);
    else if (ok)
        ok = parseTypedDecimal(typed, nullptr);
    if (ok)
        return {};
    return QStringLiteral("%1「%2」は数値ではありません。数値を入力してください。")
        .arg(QString::fromUtf8(field.caption), text.trimmed());
}

std::span<const NumberField> commonNumberFields() {
    return kCommonNumberFields;
}

QString commonNumberFieldCaption(PlanField wanted) {
    for (const NumberField& field : kCommonNumberFields) {
        if (field.field == wanted)
            return QString::fromUtf8(field.caption);
    }
    return {};
}

void writeColumns(PlanSection section, const PlanScreenValues& v, TTESMARIN& r) {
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

void clearColumns(PlanSection section, TTESMARIN& r) {
    for (const FieldColumn& column : section) {
        if (column.text != nullptr)
            (r.*column.text).clear();
        else
            r.*column.number = 0;
    }
}

PlanScreenValues valuesOfColumns(PlanSection section, const TTESMARIN& r) {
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
    const qint64 value = parseInteger(halfWidthNumberText(text), &ok);
    if (!ok || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(value);
}

QString birthdayFromPanel(int eraIndex, const QString& year, const QString& month, const QString& day) {
    return receiptDateToYmd(QString::number(eraIndex + 1) + halfWidthNumberText(year) +
                            halfWidthNumberText(month) + halfWidthNumberText(day));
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

void writeCommonColumns(const PlanScreenValues& v, TTESMARIN& r) {
    writeColumns(kHeader, v, r);
    r.BIRTHDAY = birthdayFromPanel(v.choice(PlanField::BirthEra), v.text(PlanField::BirthYear),
                                   v.text(PlanField::BirthMonth), v.text(PlanField::BirthDay));
    r.SAIKETUDAY = ymdOfThisYear(halfWidthNumberText(v.text(PlanField::BloodDrawMonth)),
                                 halfWidthNumberText(v.text(PlanField::BloodDrawDay)));
    for (PlanSection section :
         {diseaseColumns(), measuredValueColumns(), bloodTestColumns(), interviewColumns()})
        writeColumns(section, v, r);
}

} // namespace tesmarin

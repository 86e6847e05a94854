#pragma once

// Small rules of the plan editors that need no window: the BMI arithmetic,
// the count and age labels and the checks before a plan is saved.

#include <QString>

namespace tesmarin {

// A number typed into a height, weight or BMI field.
struct TypedNumber {
    bool present = false; // the field, trimmed, is not empty
    bool valid = false;   // present and a decimal number (full-width digits count)
    double value = 0;
};
TypedNumber readTypedNumber(const QString& text);

// Rounds to one decimal place, halves away from zero, and writes the
// shortest form ("22.5", "23", "-0.5").
QString roundOneDecimal(double value);

// The outcome of a BMI computation: the text to show, or the reason why
// nothing was computed. A field that is not a number gives the message shown
// to the user; nothing is changed on screen then.
struct BmiOutcome {
    enum Kind { Computed, Missing, NotANumber };
    Kind kind = Missing;
    QString text;    // Computed: the value in shortest form
    QString message; // NotANumber: what to tell the user
};

// BMI = weight ÷ (height ÷ 100)². Missing when either field is empty.
// weightName names the weight field in the message ("体重", "目標体重").
BmiOutcome computeBmi(const QString& heightCm, const QString& weightKg,
                      const QString& weightName = QStringLiteral("体重"));
// Weight = (height ÷ 100)² × BMI. Missing when either field is empty.
BmiOutcome weightFromBmi(const QString& heightCm, const QString& bmi);

// "初回" for count 1, else the continuation label.
QString countLabel(int count);
// "継続" + count in full-width digits + "回目" (継続２回目), also for 1.
QString continuationLabel(int count);
// "日生（" + age + "才） "; a negative age (no valid birthday, or one in the
// future) leaves blank room for it.
QString ageLabel(int age);

// What the checks before saving look at.
struct PlanCheckInput {
    bool diabetes = false;      // 糖尿病
    bool hypertension = false;  // 高血圧症
    bool dyslipidaemia = false; // 脂質異常症
    QString goalWeight;         // GoalWeight
    QString goalBmi;            // GoalBmi
    QString goalSystolic;       // GoalSystolic
    QString goalDiastolic;      // GoalDiastolic
    QString goalHbA1c;          // GoalHbA1c
};

// The warning that refuses the save, or empty when the plan may be saved:
// "主病のチェックがありません" without a main disease, "目標を設定してください"
// when every numeric goal is empty and the plan is not a dyslipidaemia plan.
QString checkBeforeSave(const PlanCheckInput& input);

// The blood-draw date ("採血日") as typed into its month and day fields
// (either width), saved in the year of saving. It may be empty (both fields
// empty) or a real date of that year; otherwise the refusal names the field
// and the field the cursor goes to.
struct BloodDrawDateCheck {
    enum Field { None, Month, Day };
    Field field = None;
    QString message; // empty: the date may be saved
    bool accepted() const { return message.isEmpty(); }
};
BloodDrawDateCheck checkBloodDrawDate(const QString& month, const QString& day, int year);

// The main disease stored on the patient: 3 for 脂質異常症, else 2 for
// 高血圧症, else 1 for 糖尿病, else 0.
int mainDiseaseOf(bool diabetes, bool hypertension, bool dyslipidaemia);

// The count typed into the continuation-count dialog: the whole number, 0
// when it is not one (the dialog refuses 0).
int countFromEntry(const QString& text);
// The age typed into the age dialog: the whole number, -1 when it is not one
// (the dialog refuses anything below 0).
int ageFromEntry(const QString& text);

// The creation date of a working copy: a plan not dated yet.
inline QString workingCopyDate() {
    return QStringLiteral("99999999");
}

} // namespace tesmarin

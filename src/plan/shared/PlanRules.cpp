/*
 * Window-free rules of the plan editors: parsing typed numbers, BMI in both directions, labels,
 * the checks before a save and the parsing of dialog entries. Typed text goes through
 * readTypedNumber, then readPair, which sorts out empty and bad fields. computeBmi or
 * weightFromBmi then do the arithmetic, and roundOneDecimal formats the result.
 */
#include "plan/shared/PlanRules.h"

#include "core/TextHelpers.h"

#include <QDate>
#include <cmath>
#include <limits>

namespace tesmarin {

// present and valid are kept apart so callers can tell an empty field (nothing to do) from a bad
// one (a message to show).
TypedNumber readTypedNumber(const QString& text) {
    TypedNumber number;
    const QString trimmed = text.trimmed();
    number.present = !trimmed.isEmpty();
    if (!number.present)
        return number;
    // Full-width digits count: the input method types either width. A
    // number is digits with at most one decimal point ("1e2" is no weight).
    number.valid = isTypedNumber(trimmed, true) && parseTypedDecimal(trimmed, &number.value);
    return number;
}

QString roundOneDecimal(double value) {
    // Values computed from typed decimals carry binary noise (22.25 may be
    // 22.249999...); a nudge far below the shown precision lets exact decimal
    // halves round away from zero as a person would round them.
    const double scaled = value * 10.0;
    // The nudge grows with the size of the value and stays far below 0.05. Example:
    // 2.2499999999999996 scales to 22.499999999999996, and the added amount of about 1e-9 lifts it
    // past 22.5, so it rounds to 23 and shows "2.3".
    const double nudge = std::fabs(scaled) * 1e-12 + 1e-9;
    double rounded = std::round(scaled + (scaled < 0 ? -nudge : nudge)) / 10.0;
    // A small negative such as -0.04 rounds to -0.0; assigning 0 makes the text "0" and not "-0".
    if (rounded == 0)
        rounded = 0; // no "-0"
    QString text = QString::number(rounded, 'f', 1);
    // Whole results drop the decimal: 23.0 becomes "23".
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

namespace {

QString notANumberMessage(const QString& field, const QString& text) {
    return QStringLiteral("%1「%2」は数値ではありません。数値を入力してください。")
        .arg(field, text.trimmed());
}

// Reads both fields; Missing or NotANumber when the computation cannot run.
bool readPair(const QString& firstName, const QString& first, const QString& secondName,
              const QString& second, double& a, double& b, BmiOutcome& outcome) {
    const TypedNumber x = readTypedNumber(first);
    const TypedNumber y = readTypedNumber(second);
    if (!x.present || !y.present) {
        outcome.kind = BmiOutcome::Missing;
        return false;
    }
    if (!x.valid || !y.valid) {
        outcome.kind = BmiOutcome::NotANumber;
        outcome.message =
            !x.valid ? notANumberMessage(firstName, first) : notANumberMessage(secondName, second);
        return false;
    }
    a = x.value;
    b = y.value;
    return true;
}

} // namespace

BmiOutcome computeBmi(const QString& heightCm, const QString& weightKg, const QString& weightName) {
    BmiOutcome outcome;
    double height = 0;
    double weight = 0;
    if (!readPair(QStringLiteral("身長"), heightCm, weightName, weightKg, height, weight, outcome))
        return outcome;
    const double metres = height / 100.0;
    // A zero or negative height is refused before it becomes the divisor.
    if (metres <= 0) {
        outcome.kind = BmiOutcome::NotANumber;
        outcome.message = QStringLiteral("身長「%1」ではBMIを計算できません。").arg(heightCm.trimmed());
        return outcome;
    }
    outcome.kind = BmiOutcome::Computed;
    // Example: height 170 and weight 65 give 65 ÷ 2.89 = 22.49…, shown as "22.5".
    outcome.text = roundOneDecimal(weight / (metres * metres));
    return outcome;
}

BmiOutcome weightFromBmi(const QString& heightCm, const QString& bmi) {
    BmiOutcome outcome;
    double height = 0;
    double value = 0;
    if (!readPair(QStringLiteral("身長"), heightCm, QStringLiteral("BMI"), bmi, height, value, outcome))
        return outcome;
    const double metres = height / 100.0;
    outcome.kind = BmiOutcome::Computed;
    // Example: height 160 and BMI 22 give 2.56 × 22 = 56.32, shown as "56.3".
    outcome.text = roundOneDecimal(metres * metres * value);
    return outcome;
}

QString countLabel(int count) {
    // Example: count 1 gives "初回", and count 2 gives "継続２回目".
    return count == 1 ? QStringLiteral("初回") : continuationLabel(count);
}

QString continuationLabel(int count) {
    return QStringLiteral("継続") + convertWidthAndKana(QString::number(count), kStrConvWide) +
           QStringLiteral("回目");
}

QString ageLabel(int age) {
    // No age (no birthday, or one in the future): the room for it stays blank.
    return QStringLiteral("日生（") + (age >= 0 ? QString::number(age) : QStringLiteral("　　")) +
           QStringLiteral("才） ");
}

QString checkBeforeSave(const PlanCheckInput& input) {
    // The main-disease check comes first, so a plan with neither a disease nor a goal gets only
    // this message.
    if (!input.diabetes && !input.hypertension && !input.dyslipidaemia)
        return QStringLiteral("主病のチェックがありません");
    const bool noGoal = input.goalWeight.trimmed().isEmpty() && input.goalBmi.trimmed().isEmpty() &&
                        input.goalSystolic.trimmed().isEmpty() && input.goalDiastolic.trimmed().isEmpty() &&
                        input.goalHbA1c.trimmed().isEmpty();
    // A dyslipidaemia plan may be saved with no numeric goal at all.
    if (noGoal && !input.dyslipidaemia)
        return QStringLiteral("目標を設定してください");
    return {};
}

BloodDrawDateCheck checkBloodDrawDate(const QString& month, const QString& day, int year) {
    BloodDrawDateCheck check;
    const QString m = halfWidthNumberText(month);
    const QString d = halfWidthNumberText(day);
    if (m.isEmpty() && d.isEmpty())
        return check;
    // A month without its day (or a day without its month) would be stored
    // as a date the sheet cannot print.
    if (m.isEmpty() || d.isEmpty()) {
        check.field = m.isEmpty() ? BloodDrawDateCheck::Month : BloodDrawDateCheck::Day;
        check.message = QStringLiteral("採血日は月と日の両方を入力してください。");
        return check;
    }
    bool monthOk = false;
    bool dayOk = false;
    // A field that isTypedNumber rejects stays at 0 and not ok, so it is refused below.
    const qint64 monthNumber = isTypedNumber(m, false) ? parseInteger(m, &monthOk) : 0;
    const qint64 dayNumber = isTypedNumber(d, false) ? parseInteger(d, &dayOk) : 0;
    monthOk = monthOk && monthNumber >= 1 && monthNumber <= 12;
    // The day is judged only when the month is good, and against the given year. Example: 2/29 is
    // refused in a year that is not a leap year, and the cursor goes to the Day field.
    dayOk = dayOk && monthOk && QDate::isValid(year, int(monthNumber), int(dayNumber));
    if (monthOk && dayOk)
        return check;
    // When the month is bad, the cursor goes to Month even if the day is bad too.
    check.field = monthOk ? BloodDrawDateCheck::Day : BloodDrawDateCheck::Month;
    check.message =
        QStringLiteral("採血日「%1月%2日」は正しい日付ではありません。\n正しい月日を入力してください。")
            .arg(month.trimmed(), day.trimmed());
    return check;
}

// The order of the tests sets the precedence: dyslipidaemia outranks hypertension, which outranks
// diabetes, whatever else is ticked.
int mainDiseaseOf(bool diabetes, bool hypertension, bool dyslipidaemia) {
    if (dyslipidaemia)
        return 3;
    if (hypertension)
        return 2;
    if (diabetes)
        return 1;
    return 0;
}

namespace {
// Accepts only values that fit an int; on failure value is left untouched and false is returned.
bool wholeNumber(const QString& text, int& value) {
    bool ok = false;
    const qint64 number = parseInteger(halfWidthNumberText(text), &ok);
    if (!ok || number > std::numeric_limits<int>::max() || number < std::numeric_limits<int>::min())
        return false;
    value = static_cast<int>(number);
    return true;
}
} // namespace

// Anything that is not a whole number gives 0, which the dialog refuses.
int countFromEntry(const QString& text) {
    int value = 0;
    return wholeNumber(text, value) ? value : 0;
}

// -1 marks "not a whole number", which the dialog refuses.
int ageFromEntry(const QString& text) {
    int value = -1;
    return wholeNumber(text, value) ? value : -1;
}

} // namespace tesmarin

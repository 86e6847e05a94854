#include "plan/shared/PlanColumns.h"

#include "core/DateHelpers.h"
#include "core/TextHelpers.h"

#include <limits>

namespace tesmarin {

namespace {

QString numberText(int value) {
    return value > 0 ? QString::number(value) : QString();
}

constexpr ControlColumn kDiseases[] = {
    checkColumn("CheckBox1", &TTESMARIN::SYUBYO1),
    checkColumn("CheckBox2", &TTESMARIN::SYUBYO2),
    checkColumn("CheckBox3", &TTESMARIN::SYUBYO3),
};

constexpr ControlColumn kMeasuredValues[] = {
    textColumn("Edit6", &TTESMARIN::SINCHO),    textColumn("Edit7", &TTESMARIN::TAIJYU1),
    textColumn("Edit8", &TTESMARIN::TAIJYU2),   textColumn("Edit10", &TTESMARIN::HUKUI1),
    textColumn("Edit11", &TTESMARIN::HUKUI2),   textColumn("Edit12", &TTESMARIN::SYUSYUKU1),
    textColumn("Edit13", &TTESMARIN::KAKUCHO1), textColumn("Edit14", &TTESMARIN::SYUSYUKU2),
    textColumn("Edit15", &TTESMARIN::KAKUCHO2),
};

constexpr ControlColumn kBloodTests[] = {
    checkColumn("CheckBox13", &TTESMARIN::KUHUKU),  checkColumn("CheckBox14", &TTESMARIN::ZUIJI),
    checkColumn("CheckBox15", &TTESMARIN::SYOKUGO), textColumn("Edit19", &TTESMARIN::KTIME),
    textColumn("Edit20", &TTESMARIN::KETTO),        textColumn("Edit21", &TTESMARIN::HBA1C1),
    textColumn("Edit22", &TTESMARIN::HBA1C2),       textColumn("Edit23", &TTESMARIN::SOKORE),
    textColumn("Edit24", &TTESMARIN::CHUSEI),       textColumn("Edit25", &TTESMARIN::HDL),
    textColumn("Edit26", &TTESMARIN::LDL),          textColumn("Edit27", &TTESMARIN::ETC2),
};

constexpr ControlColumn kInterview[] = {
    checkColumn("CheckBox22", &TTESMARIN::MONSIN1), checkColumn("CheckBox23", &TTESMARIN::MONSIN2),
    checkColumn("CheckBox24", &TTESMARIN::MONSIN3), checkColumn("CheckBox25", &TTESMARIN::MONSIN4),
    checkColumn("CheckBox26", &TTESMARIN::MONSIN5),
};

constexpr ControlColumn kNutrition[] = {
    choiceColumn("ComboBox3", &TTESMARIN::EIYO),
    checkColumn("CheckBox10", &TTESMARIN::UNDOHUKA),
};

// The patient as the panel shows it, the creation date, the doctor and the
// other test.
constexpr ControlColumn kHeader[] = {
    textColumn("Edit30", &TTESMARIN::KDATE),    textColumn("Edit2", &TTESMARIN::PATIENT_NM),
    choiceColumn("ComboBox1", &TTESMARIN::SEX), textColumn("Edit28", &TTESMARIN::DR_NM),
    textColumn("Edit16", &TTESMARIN::ETC),
};

// clang-format off
constexpr NumberField kCommonNumberFields[] = {
    {"Edit3",  "生年月日（年）",          true},
    {"Edit4",  "生年月日（月）",          true},
    {"Edit5",  "生年月日（日）",          true},
    {"Edit6",  "身長",                    false},
    {"Edit7",  "体重",                    false},
    {"Edit8",  "目標体重",                false},
    {"Edit9",  "BMI",                     false},
    {"Edit10", "腹囲",                    false},
    {"Edit11", "目標腹囲",                false},
    {"Edit12", "血圧（収縮期）",          false},
    {"Edit13", "血圧（拡張期）",          false},
    {"Edit14", "目標血圧（収縮期）",      false},
    {"Edit15", "目標血圧（拡張期）",      false},
    {"Edit17", "採血日（月）",            true},
    {"Edit18", "採血日（日）",            true},
    {"Edit19", "食後時間",                false},
    {"Edit20", "血糖",                    false},
    {"Edit21", "HbA1c",                   false},
    {"Edit22", "目標HbA1c",               false},
    {"Edit23", "総コレステロール",        false},
    {"Edit24", "中性脂肪",                false},
    {"Edit25", "HDLコレステロール",       false},
    {"Edit26", "LDLコレステロール",       false},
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

QString commonNumberFieldCaption(const char* control) {
    for (const NumberField& field : kCommonNumberFields) {
        if (qstrcmp(field.control, control) == 0)
            return QString::fromUtf8(field.caption);
    }
    return {};
}

void writeColumns(PlanSection section, const PlanScreenValues& v, TTESMARIN& r) {
    for (const ControlColumn& column : section) {
        switch (column.kind) {
        case ControlKind::Text:
            r.*column.text = v.trimmed(column.control);
            break;
        case ControlKind::Memo:
            r.*column.text = v.text(column.control);
            break;
        case ControlKind::Check:
            r.*column.number = v.flag(column.control);
            break;
        case ControlKind::Choice:
            r.*column.number = v.stored(column.control);
            break;
        case ControlKind::Number:
            r.*column.number = wholeNumberOrZero(v.text(column.control));
            break;
        }
    }
}

void clearColumns(PlanSection section, TTESMARIN& r) {
    for (const ControlColumn& column : section) {
        if (column.text != nullptr)
            (r.*column.text).clear();
        else
            r.*column.number = 0;
    }
}

PlanScreenValues valuesOfColumns(PlanSection section, const TTESMARIN& r) {
    PlanScreenValues values;
    for (const ControlColumn& column : section) {
        const QString name = QString::fromLatin1(column.control);
        switch (column.kind) {
        case ControlKind::Text:
        case ControlKind::Memo:
            values.setText(name, r.*column.text);
            break;
        case ControlKind::Check:
            values.setChecked(name, r.*column.number == 1);
            break;
        case ControlKind::Choice:
            values.setChoice(name, r.*column.number - 1);
            break;
        case ControlKind::Number:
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

const QStringList& doSetClearedFields() {
    static const QStringList fields = {
        QStringLiteral("Edit7"),  QStringLiteral("Edit9"),  QStringLiteral("Edit12"),
        QStringLiteral("Edit13"), QStringLiteral("Edit10"), QStringLiteral("Edit20"),
        QStringLiteral("Edit21"), QStringLiteral("Edit23"), QStringLiteral("Edit24"),
        QStringLiteral("Edit25"), QStringLiteral("Edit26"), QStringLiteral("Edit27"),
    };
    return fields;
}

void writeCommonColumns(const PlanScreenValues& v, TTESMARIN& r) {
    writeColumns(kHeader, v, r);
    r.BIRTHDAY = birthdayFromPanel(v.choice("ComboBox2"), v.text("Edit3"), v.text("Edit4"), v.text("Edit5"));
    r.SAIKETUDAY =
        ymdOfThisYear(halfWidthNumberText(v.text("Edit17")), halfWidthNumberText(v.text("Edit18")));
    for (PlanSection section :
         {diseaseColumns(), measuredValueColumns(), bloodTestColumns(), interviewColumns()})
        writeColumns(section, v, r);
}

} // namespace tesmarin

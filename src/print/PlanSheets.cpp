#include "print/PlanSheets.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/ClinicRecords.h"
#include "print/PlanPrintText.h"
#include "report/Report.h"
#include "report/ReportObject.h"

#include <QHash>
#include <QtGlobal>
#include <span>

// The templates are compiled into this static library; their registration
// must be pulled in explicitly (from the global namespace).
static void initPrintTemplates() {
    Q_INIT_RESOURCE(templates);
}

namespace tesmarin {

namespace {

bool isSet(const QString& text) {
    return !text.trimmed().isEmpty();
}

QString templateFile(PlanSheet sheet) {
    switch (sheet) {
    case PlanSheet::First2024:
        return QStringLiteral("plan2024_first.json");
    case PlanSheet::Continuation2024:
        return QStringLiteral("plan2024_continuation.json");
    case PlanSheet::Sheet2026:
        return QStringLiteral("plan2026.json");
    case PlanSheet::Sheet2022:
        return QStringLiteral("plan2022.json");
    }
    return QString();
}

// Text objects filled with a column (trimmed).
void setColumnText(Report& report, const QString& name, const QString& column) {
    report.setText(name, column.trimmed());
}

void tick(Report& report, const QString& name, bool on) {
    report.setChecked(name, on);
}

void fillHeaderDate(Report& report, const EraDateParts& date) {
    report.setText(QStringLiteral("GENGO"), date.gengo);
    report.setText(QStringLiteral("KYY"), date.year);
    report.setText(QStringLiteral("KMM"), date.month);
    report.setText(QStringLiteral("KDD"), date.day);
}

void fillPatient(Report& report, const StoredPlan& plan, bool ageOverride) {
    report.setText(QStringLiteral("Patient_NM"), plan.PATIENT_NM + QStringLiteral("  様"));
    report.setVisible(QStringLiteral("S_MAN"), plan.SEX == 1);
    report.setVisible(QStringLiteral("S_WOMAN"), plan.SEX == 2);
    const BirthdayParts birthday = planBirthday(plan.BIRTHDAY);
    const struct {
        const char* name;
        char letter;
    } eras[] = {{"S_M", 'M'}, {"S_T", 'T'}, {"S_S", 'S'}, {"S_H", 'H'}, {"S_R", 'R'}};
    for (const auto& era : eras)
        report.setVisible(QLatin1String(era.name), birthday.eraLetter == QLatin1Char(era.letter));
    report.setText(QStringLiteral("BYY"), birthday.year);
    report.setText(QStringLiteral("BMM"), birthday.month);
    report.setText(QStringLiteral("BDD"), birthday.day);
    report.setText(QStringLiteral("Age"), planAgeText(plan, ageOverride));
    tick(report, QStringLiteral("CheckBox_SYUBYO1"), plan.SYUBYO1 == 1);
    tick(report, QStringLiteral("CheckBox_SYUBYO2"), plan.SYUBYO2 == 1);
    tick(report, QStringLiteral("CheckBox_SYUBYO3"), plan.SYUBYO3 == 1);
}

void setGoalFontSize(Report& report, const QString& name, int moji) {
    if (moji == 2)
        report.setFontSizePt(name, 10);
    else if (moji == 3)
        report.setFontSizePt(name, 8);
}

// A choice printed inside a circled text object: the typed text, or the
// default word when only the list entry was chosen; nothing otherwise.
void fillCircledChoice(Report& report, const QString& ellipse, const QString& textObject, int chosen,
                       const QString& typed, const QString& defaultWord) {
    const bool shown = chosen == 1 || isSet(typed);
    report.setVisible(ellipse, shown);
    report.setText(textObject, shown ? (isSet(typed) ? typed.trimmed() : defaultWord) : QString());
}

// How a sheet object shows a plan column.
enum class SheetFill {
    Text,        // the column's text, trimmed
    Memo,        // the column's text as written (line breaks and blanks kept)
    Count,       // a number of times: countText
    TickWhenSet, // a check box ticked when the text column is not blank
    TickWhen,    // a check box ticked when the number column holds `value`
    ShowWhen,    // an object (a circle) shown when the number column holds `value`
};

// One sheet object and the plan column it shows: exactly one of text and
// number is set, as the fill asks.
struct SheetColumn {
    const char* object;
    SheetFill fill;
    QString StoredPlan::*text;
    int StoredPlan::*number;
    int value;
};

constexpr SheetColumn text(const char* object, QString StoredPlan::*column) {
    return {object, SheetFill::Text, column, nullptr, 0};
}
constexpr SheetColumn memo(const char* object, QString StoredPlan::*column) {
    return {object, SheetFill::Memo, column, nullptr, 0};
}
constexpr SheetColumn count(const char* object, int StoredPlan::*column) {
    return {object, SheetFill::Count, nullptr, column, 0};
}
constexpr SheetColumn tickWhenSet(const char* object, QString StoredPlan::*column) {
    return {object, SheetFill::TickWhenSet, column, nullptr, 0};
}
constexpr SheetColumn tickBox(const char* object, int StoredPlan::*column, int value = 1) {
    return {object, SheetFill::TickWhen, nullptr, column, value};
}
constexpr SheetColumn shown(const char* object, int StoredPlan::*column, int value = 1) {
    return {object, SheetFill::ShowWhen, nullptr, column, value};
}

void fillColumns(Report& report, std::span<const SheetColumn> columns, const StoredPlan& plan) {
    for (const SheetColumn& column : columns) {
        const QString object = QLatin1String(column.object);
        switch (column.fill) {
        case SheetFill::Text:
            setColumnText(report, object, plan.*column.text);
            break;
        case SheetFill::Memo:
            report.setText(object, plan.*column.text);
            break;
        case SheetFill::Count:
            report.setText(object, countText(plan.*column.number));
            break;
        case SheetFill::TickWhenSet:
            tick(report, object, isSet(plan.*column.text));
            break;
        case SheetFill::TickWhen:
            tick(report, object, plan.*column.number == column.value);
            break;
        case SheetFill::ShowWhen:
            report.setVisible(object, plan.*column.number == column.value);
            break;
        }
    }
}

using P = StoredPlan;

// clang-format off
// The objects every sheet revision (2022, 2024, 2026) shows the same way,
// one column each.
constexpr SheetColumn kSharedColumns[] = {
    // Goals.
    text("TAIJYU2", &P::TAIJYU2),                   text("SYUSYUKU2", &P::SYUSYUKU2),
    text("KAKUCHO2", &P::KAKUCHO2),                 text("HBA1C2", &P::HBA1C2),
    // 食事
    tickBox("CheckBox_SHOKUJI1", &P::SHOKUJI1),     tickBox("CheckBox_SHOKUJI2", &P::SHOKUJI2),
    tickBox("CheckBox_SHOKUJI3", &P::SHOKUJI3),     tickBox("CheckBox_SHOKUJI4", &P::SHOKUJI4),
    shown("SHOKUJI4_KBN_1", &P::SHOKUJI4_KBN, 1),   shown("SHOKUJI4_KBN_2", &P::SHOKUJI4_KBN, 2),
    text("SHOKUJI4_KOMOKU", &P::SHOKUJI4_KOMOKU),   count("SHOKUJI4_KIS", &P::SHOKUJI4_KIS),
    shown("SHOKUJI5_KBN_1", &P::SHOKUJI5_KBN, 1),   shown("SHOKUJI5_KBN_2", &P::SHOKUJI5_KBN, 2),
    text("SHOKUJI5_KOMOKU", &P::SHOKUJI5_KOMOKU),   count("SHOKUJI5_KIS", &P::SHOKUJI5_KIS),
    shown("SHOKUJI6_1", &P::SHOKUJI6, 1),           shown("SHOKUJI6_2", &P::SHOKUJI6, 2),
    text("SHOKUJI6_ETC", &P::SHOKUJI6_ETC),         shown("SHOKUJI7_ASA", &P::SHOKUJI7_ASA),
    shown("SHOKUJI7_HIRU", &P::SHOKUJI7_HIRU),      shown("SHOKUJI7_YU", &P::SHOKUJI7_YU),
    tickBox("CheckBox_SHOKUJI8", &P::SHOKUJI8),     text("SHOKUJI9_NAIYO", &P::SHOKUJI9_NAIYO),
    tickBox("CheckBox_SHOKUJI10", &P::SHOKUJI10),   text("SHOKUJI10_ETC", &P::SHOKUJI10_ETC),
    // 運動
    text("UNDO1_KND_NAIYO", &P::UNDO1_KND_NAIYO),   text("UNDO1_TIME_NAIYO", &P::UNDO1_TIME_NAIYO),
    text("UNDO1_HIND_NAIYO", &P::UNDO1_HIND_NAIYO), shown("UNDO1_KYOD_1", &P::UNDO1_KYOD, 1),
    shown("UNDO1_KYOD_2", &P::UNDO1_KYOD, 2),       text("UNDO1_KYOD_HAKU", &P::UNDO1_KYOD_HAKU),
    text("UNDO1_KYOD_NAIYO", &P::UNDO1_KYOD_NAIYO), text("UNDO3_NAIYO", &P::UNDO3_NAIYO),
    // たばこ
    tickBox("CheckBox_TABAKO1", &P::TABAKO1),       tickBox("CheckBox_TABAKO2", &P::TABAKO2),
    tickBox("CheckBox_TABAKO3", &P::TABAKO3),
    // その他
    tickBox("CheckBox_SONOTA1", &P::SONOTA1),       tickBox("CheckBox_SONOTA2", &P::SONOTA2),
    shown("SONOTA3_KBN", &P::SONOTA3_KBN),          shown("SONOTA3_KBN2", &P::SONOTA3_KBN2),
    tickBox("CheckBox_SONOTA4", &P::SONOTA4),       shown("SONOTA5_KBN", &P::SONOTA5_KBN),
    shown("SONOTA5_KBN2", &P::SONOTA5_KBN2),        shown("SONOTA5_KBN3", &P::SONOTA5_KBN3),
    shown("SONOTA5_KBN4", &P::SONOTA5_KBN4),        text("SONOTA6_NAIYO", &P::SONOTA6_NAIYO),
    // 検査
    tickBox("CheckBox_KUHUKU", &P::KUHUKU),         tickBox("CheckBox_ZUIJI", &P::ZUIJI),
    tickBox("CheckBox_SYOKUGO", &P::SYOKUGO),       text("KTIME", &P::KTIME),
    text("KETTO", &P::KETTO),                       text("HBA1C1", &P::HBA1C1),
    text("SOKORE", &P::SOKORE),                     text("CHUSEI", &P::CHUSEI),
    text("HDL", &P::HDL),                           text("LDL", &P::LDL),
    text("ETC2", &P::ETC2),                         shown("EIYO_1", &P::EIYO, 1),
    shown("EIYO_2", &P::EIYO, 2),                   shown("EIYO_3", &P::EIYO, 3),
    text("DR_NM", &P::DR_NM),
};

// The other goals, guidance and tests of the 2024/2026 sheets that show one
// column each; fillBody adds the objects that show more than one.
constexpr SheetColumn kBodyColumns[] = {
    // Goals.
    tickWhenSet("CheckBox_TAIJYU2", &P::TAIJYU2),
    tickWhenSet("CheckBox_BMI", &P::BMI),           text("BMI", &P::BMI),
    tickWhenSet("CheckBox_HBA1C2", &P::HBA1C2),
    // 食事
    tickBox("CheckBox_CB27", &P::CB27),
    shown("SHOKUJI4_KBN_3", &P::SHOKUJI4_KBN_3),
    tickBox("CheckBox_CB32", &P::CB32),
    shown("SHOKUJI5_KBN_3", &P::SHOKUJI5_KBN_3),
    tickBox("CheckBox_CB33", &P::CB33),
    tickBox("CheckBox_SHOKUJI7", &P::SHOKUJI7),
    tickBox("CheckBox_CB36", &P::CB36),
    // 運動
    tickBox("CheckBox_CB41", &P::CB41),             tickBox("CheckBox_CB42", &P::CB42),
    shown("UNDO1_HIND_1", &P::UNDO1_HIND, 1),       shown("UNDO1_HIND_2", &P::UNDO1_HIND, 2),
    tickBox("CheckBox_CB43", &P::CB43),
    tickBox("CheckBox_CB44", &P::CB44),
    // たばこ
    tickBox("CheckBox_CB45", &P::CB45),
    // その他
    tickBox("CheckBox_CB49", &P::CB49),
    tickBox("CheckBox_KATEI", &P::KATEI),
    tickBox("CheckBox_CB61", &P::CB61),
    // 検査
    tickBox("CheckBox_CB12", &P::CB12),
    tickBox("CheckBox_CB62", &P::CB62),
    tickBox("CheckBox_SOKORE_2", &P::SOKORE_2),     tickBox("CheckBox_CHUSEI_2", &P::CHUSEI_2),
    tickBox("CheckBox_HDL_2", &P::HDL_2),           tickBox("CheckBox_LDL_2", &P::LDL_2),
    tickBox("CheckBox_ETC2_2", &P::ETC2_2),
    tickBox("CheckBox_CB8", &P::CB8),
    tickBox("CheckBox_CB11", &P::CB11),             text("ETC", &P::KNS_ETC),
};

// The other objects of the 2022 sheet that show one column each;
// fillPlan2022 adds the heading, the patient and the boxes that sum up
// several columns.
constexpr SheetColumn kPlan2022Columns[] = {
    // 検査項目
    text("SINCHO", &P::SINCHO),                     tickWhenSet("CheckBox_SINCHO", &P::SINCHO),
    text("TAIJYU1", &P::TAIJYU1),
    text("HUKUI1", &P::HUKUI1),                     text("HUKUI2", &P::HUKUI2),
    text("SYUSYUKU1", &P::SYUSYUKU1),               text("KAKUCHO1", &P::KAKUCHO1),
    tickBox("CheckBox_UNDOHUKA", &P::UNDOHUKA),
    text("ETC", &P::ETC),                           tickWhenSet("CheckBox_ETC", &P::ETC),
    // 血液検査項目
    tickWhenSet("CheckBox_HBA1C", &P::HBA1C1),
    tickWhenSet("CheckBox_SOKORE", &P::SOKORE),
    tickWhenSet("CheckBox_CHUSEI", &P::CHUSEI),
    tickWhenSet("CheckBox_HDL", &P::HDL),
    tickWhenSet("CheckBox_LDL", &P::LDL),
    tickWhenSet("CheckBox_ETC2", &P::ETC2),
    // 問診 and goals
    tickBox("CheckBox_MONSIN1", &P::MONSIN1),       tickBox("CheckBox_MONSIN2", &P::MONSIN2),
    tickBox("CheckBox_MONSIN3", &P::MONSIN3),       tickBox("CheckBox_MONSIN4", &P::MONSIN4),
    tickBox("CheckBox_MONSIN5", &P::MONSIN5),
    memo("TASSEI", &P::TASSEI),                     memo("KODO", &P::KODO),
    // 食事
    tickBox("CheckBox_SHOKUJI5", &P::SHOKUJI5),
    tickWhenSet("CheckBox_SHOKUJI9", &P::SHOKUJI9_NAIYO),
    text("TANTO_NM", &P::TANTO_NM),
    // 運動
    shown("UNDO1_KND", &P::UNDO1_KND),              shown("UNDO1_TIME", &P::UNDO1_TIME),
    shown("UNDO1_HIND_1", &P::UNDO1_HIND),
    tickWhenSet("CheckBox_UNDO2", &P::UNDO2_ZOKA_NAIYO), text("UNDO2_ZOKA_NAIYO", &P::UNDO2_ZOKA_NAIYO),
    tickWhenSet("CheckBox_UNDO3", &P::UNDO3_NAIYO),
    text("TANTO_NM2", &P::TANTO_NM2),
    // たばこ
    text("TANTO_NM3", &P::TANTO_NM3),
    // その他
    tickWhenSet("CheckBox_SONOTA6", &P::SONOTA6_NAIYO),
    text("TANTO_NM4", &P::TANTO_NM4),
    // 服薬指導
    tickBox("CheckBox_HUKUYAKU", &P::HUKUYAKU),     tickBox("CheckBox_HUKUYAKU2", &P::HUKUYAKU2),
    text("TANTO_NM5", &P::TANTO_NM5),
    // Further items
    text("MONDAITEN", &P::MONDAITEN),               text("RIYOJYOKYO", &P::RIYOJYOKYO),
    tickBox("CheckBox_TOKUTEI1_ARI", &P::TOKUTEI1, 1), tickBox("CheckBox_TOKUTEI1_NASI", &P::TOKUTEI1, 0),
    tickBox("CheckBox_TOKUTEI2_ARI", &P::TOKUTEI2, 1), tickBox("CheckBox_TOKUTEI2_NASI", &P::TOKUTEI2, 0),
    tickBox("CheckBox_DOUI_ARI", &P::DOUI, 1),      tickBox("CheckBox_DOUI_NASI", &P::DOUI, 0),
    text("DR_NM2", &P::DR_NM2),
};
// clang-format on

// Goal items, guidance and tests: the same on every 2024/2026 sheet.
void fillBody(Report& report, const StoredPlan& plan, const PlanFillOptions& options) {
    fillColumns(report, kSharedColumns, plan);
    fillColumns(report, kBodyColumns, plan);
    tick(report, QStringLiteral("CheckBox_SYUSYUKU2"), isSet(plan.SYUSYUKU2) || isSet(plan.KAKUCHO2));
    fillCircledChoice(report, QStringLiteral("UNDO1_KND"), QStringLiteral("UNDO1_KND_NAIYO2"), plan.UNDO1_KND,
                      plan.UNDO1_KND_NAIYO2, QStringLiteral("ウォーキング"));
    fillCircledChoice(report, QStringLiteral("UNDO1_TIME"), QStringLiteral("UNDO1_TIME_NAIYO2"),
                      plan.UNDO1_TIME, plan.UNDO1_TIME_NAIYO2, QStringLiteral("３０分以上"));
    const QString activity = plan.UNDO2_ZOKA_NAIYO.trimmed();
    report.setText(QStringLiteral("UNDO2_ZOKA_NAIYO"),
                   options.omitActivityExample ? activity : QStringLiteral("例：１日１万歩・") + activity);
    tick(report, QStringLiteral("CheckBox_SONOTA3"), plan.SONOTA3_KBN == 1 || plan.SONOTA3_KBN2 == 1);
    report.setText(QStringLiteral("SMM"), bloodDrawMonth(plan));
    report.setText(QStringLiteral("SDD"), bloodDrawDay(plan));
}

void hideAll(Report& report, std::initializer_list<const char*> names) {
    for (const char* name : names)
        report.setVisible(QLatin1String(name), false);
}

void showConfirmation(Report& report, bool shown) {
    report.setVisible(QStringLiteral("Kakunin1"), shown);
    report.setVisible(QStringLiteral("Kakunin2"), shown);
}

} // namespace

Report loadPrintTemplate(const QString& fileName) {
    initPrintTemplates();
    // The templates are compiled into the program and do not change while it
    // runs: each is read once (per thread) and every sheet gets a copy, which
    // shares the template's objects until it is filled.
    thread_local QHash<QString, Report> read;
    const auto found = read.constFind(fileName);
    if (found != read.cend())
        return found.value();
    Report report = Report::fromFile(QStringLiteral(":/print/templates/") + fileName);
    read.insert(fileName, report);
    return report;
}

Report loadPlanSheet(PlanSheet sheet) {
    return loadPrintTemplate(templateFile(sheet));
}

PlanFillOptions planFillOptionsFromSettings(int count, int moji) {
    PlanFillOptions options;
    options.count = count;
    options.moji = moji;
    options.omitActivityExample = settings::readFlag(settings::param::hideStepsExample);
    return options;
}

void fillPlan2024First(Report& report, const StoredPlan& plan, const PlanFillOptions& options) {
    fillHeaderDate(report, planEntryDate(plan));
    report.setText(QStringLiteral("kaisu"),
                   options.count == 1 ? QStringLiteral("初回用") : QStringLiteral("継続用"));
    report.setText(QStringLiteral("CNT"), fullWidthNumber(options.count));
    fillPatient(report, plan, true);

    report.setText(QStringLiteral("TASSEI"), planMeasurementText(plan, true) + plan.TASSEI);
    report.setText(QStringLiteral("KODO"), plan.KODO);
    setGoalFontSize(report, QStringLiteral("TASSEI"), options.moji);
    setGoalFontSize(report, QStringLiteral("KODO"), options.moji);

    fillBody(report, plan, options);
    hideAll(report, {"Shape23", "Shape27", "Shape33", "Shape42", "Shape44"});
    report.setVisible(QStringLiteral("Confirmation"), options.count != 1);
    showConfirmation(report, options.count != 1);
}

void fillPlan2024Continuation(Report& report, const StoredPlan& plan, const PlanFillOptions& options) {
    fillHeaderDate(report, planEntryDate(plan));
    report.setText(QStringLiteral("kaisu"),
                   options.count == 1 ? QStringLiteral("初回用") : QStringLiteral("継続用"));
    report.setText(QStringLiteral("CNT"), fullWidthNumber(options.count));
    fillPatient(report, plan, true);

    report.setText(QStringLiteral("JYOKYO"), planMeasurementText(plan, false) + plan.JYOKYO);
    report.setText(QStringLiteral("TASSEI"), plan.TASSEI);
    report.setText(QStringLiteral("KODO"), plan.KODO);
    for (const char* name : {"JYOKYO", "TASSEI", "KODO"})
        setGoalFontSize(report, QLatin1String(name), options.moji);

    fillBody(report, plan, options);
    tick(report, QStringLiteral("CheckBox_CB65"), plan.CB65 == 1);
    tick(report, QStringLiteral("CheckBox_CB66"), plan.CB66 == 1);
    hideAll(report, {"Shape25", "Shape32", "Shape39", "Shape42"});
    report.setVisible(QStringLiteral("CheckBox_CB70"), options.count != 1);
    tick(report, QStringLiteral("CheckBox_CB70"), plan.CB70 == 1);
    showConfirmation(report, options.count != 1);
}

void fillPlan2026(Report& report, const StoredPlan& plan, const PlanFillOptions& options) {
    fillHeaderDate(report, planEntryDate(plan));
    tick(report, QStringLiteral("FirstPlan"), options.count == 1);
    tick(report, QStringLiteral("ContinuedPlan"), options.count != 1);
    fillPatient(report, plan, true);

    report.setText(QStringLiteral("JYOKYO"), planMeasurementText(plan, false) + plan.JYOKYO);
    report.setText(QStringLiteral("TASSEI"), plan.TASSEI);
    report.setText(QStringLiteral("KODO"), plan.KODO);
    for (const char* name : {"JYOKYO", "TASSEI", "KODO"})
        setGoalFontSize(report, QLatin1String(name), options.moji);

    fillBody(report, plan, options);
    hideAll(report, {"Shape25", "Shape32", "Shape39", "Shape42"});
}

void fillPlan2022(Report& report, const StoredPlan& p, int count) {
    // A patient's first plan comes with the count 0 (no plan listed yet);
    // it is printed as the first plan, as the other editors show it.
    if (count < 1)
        count = 1;
    // Heading: the creation date itself (there is no separate entry date).
    fillHeaderDate(report, eraDateParts(p.KDATE.trimmed()));
    report.setText(QStringLiteral("kaisu"), count == 1 ? QStringLiteral("初回用") : QStringLiteral("継続用"));
    report.setText(QStringLiteral("CNT"), fullWidthNumber(count));
    fillPatient(report, p, false);

    fillColumns(report, kSharedColumns, p);
    fillColumns(report, kPlan2022Columns, p);

    // 検査項目
    tick(report, QStringLiteral("CheckBox_TAIJYU"), isSet(p.TAIJYU1) || isSet(p.TAIJYU2));
    // Computed from height and weight; the stored goal BMI is not used here.
    const QString bmi = planBmiText(p.SINCHO, p.TAIJYU1);
    report.setText(QStringLiteral("BMI"), bmi);
    tick(report, QStringLiteral("CheckBox_BMI"), !bmi.isEmpty());
    tick(report, QStringLiteral("CheckBox_HUKUI"), isSet(p.HUKUI1) || isSet(p.HUKUI2));
    tick(report, QStringLiteral("CheckBox_EIYO"), p.EIYO > 0);
    tick(report, QStringLiteral("CheckBox_KETUATU"), isSet(p.KAKUCHO1) || isSet(p.KAKUCHO2));

    // 血液検査項目
    report.setText(QStringLiteral("SMM"), bloodDrawMonth(p));
    report.setText(QStringLiteral("SDD"), bloodDrawDay(p));
    tick(report, QStringLiteral("CheckBox_KETTO"), p.KUHUKU == 1 || p.ZUIJI == 1 || p.SYOKUGO == 1);

    // 食事
    tick(report, QStringLiteral("CheckBox_SHOKUJI"),
         p.SHOKUJI1 == 1 || p.SHOKUJI2 == 1 || p.SHOKUJI3 == 1 || p.SHOKUJI4 == 1 || p.SHOKUJI5 == 1 ||
             p.SHOKUJI6 == 1 || p.SHOKUJI7 == 1 || p.SHOKUJI8 == 1 || p.SHOKUJI9 == 1 || p.SHOKUJI10 == 1);
    tick(report, QStringLiteral("CheckBox_SHOKUJI6"), p.SHOKUJI6 > 0);
    tick(report, QStringLiteral("CheckBox_SHOKUJI7"),
         p.SHOKUJI7_ASA == 1 || p.SHOKUJI7_HIRU == 1 || p.SHOKUJI7_YU == 1);

    // 運動
    const bool prescription = p.UNDO1_KND == 1 || p.UNDO1_TIME == 1 || p.UNDO1_HIND == 1 || p.UNDO1_KYOD == 1;
    tick(report, QStringLiteral("CheckBox_UNDO"), prescription || p.UNDO2_ZOKA == 1 || isSet(p.UNDO3_NAIYO));
    tick(report, QStringLiteral("CheckBox_UNDO1"), prescription);

    // たばこ
    tick(report, QStringLiteral("CheckBox_TABAKO"), p.TABAKO1 == 1 || p.TABAKO2 == 1 || p.TABAKO3 == 1);

    // その他
    const bool homeMeasurement =
        p.SONOTA5_KBN == 1 || p.SONOTA5_KBN2 == 1 || p.SONOTA5_KBN3 == 1 || p.SONOTA5_KBN4 == 1;
    tick(report, QStringLiteral("CheckBox_SONOTA"),
         p.SONOTA1 == 1 || p.SONOTA2 == 1 || p.SONOTA3 == 1 || p.SONOTA4 == 1 || homeMeasurement ||
             isSet(p.SONOTA6_NAIYO));
    tick(report, QStringLiteral("CheckBox_SONOTA3"), p.SONOTA3_KBN == 1 || p.SONOTA3_KBN2 == 1);
    tick(report, QStringLiteral("CheckBox_SONOTA5"), homeMeasurement);
}

void showEveryCircle(Report& report) {
    for (const ReportObject* object : report.objects()) {
        if (object->kind == ReportObjectKind::Ellipse)
            report.setVisible(object->name, true);
    }
}

void hideStampGrid(Report& report) {
    for (int n = 95; n <= 113; ++n)
        report.setVisible(QStringLiteral("StampCaption%1").arg(n), false);
    for (int n = 12; n <= 52; ++n)
        report.setVisible(QStringLiteral("Shape%1").arg(n), false);
}

} // namespace tesmarin

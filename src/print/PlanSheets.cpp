#include "print/PlanSheets.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/ClinicRecords.h"
#include "print/PlanPrintText.h"
#include "report/Report.h"

#include <QHash>
#include <QtGlobal>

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

void fillPatient(Report& report, const TTESMARIN& plan, bool ageOverride) {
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
    tick(report, QStringLiteral("CheckBox1"), plan.SYUBYO1 == 1);
    tick(report, QStringLiteral("CheckBox2"), plan.SYUBYO2 == 1);
    tick(report, QStringLiteral("CheckBox3"), plan.SYUBYO3 == 1);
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

// Goal items, guidance and tests: the same on every 2024/2026 sheet.
void fillBody(Report& report, const TTESMARIN& plan, const PlanFillOptions& options) {
    // Goals.
    tick(report, QStringLiteral("CheckBox_TAIJYU2"), isSet(plan.TAIJYU2));
    setColumnText(report, QStringLiteral("TAIJYU2"), plan.TAIJYU2);
    tick(report, QStringLiteral("CheckBox_BMI"), isSet(plan.BMI));
    setColumnText(report, QStringLiteral("BMI"), plan.BMI);
    tick(report, QStringLiteral("CheckBox_SYUSYUKU2"), isSet(plan.SYUSYUKU2) || isSet(plan.KAKUCHO2));
    setColumnText(report, QStringLiteral("SYUSYUKU2"), plan.SYUSYUKU2);
    setColumnText(report, QStringLiteral("KAKUCHO2"), plan.KAKUCHO2);
    tick(report, QStringLiteral("CheckBox_HBA1C2"), isSet(plan.HBA1C2));
    setColumnText(report, QStringLiteral("HBA1C2"), plan.HBA1C2);

    // 食事
    tick(report, QStringLiteral("CheckBox_CB27"), plan.CB27 == 1);
    tick(report, QStringLiteral("CheckBox_SHOKUJI1"), plan.SHOKUJI1 == 1);
    tick(report, QStringLiteral("CheckBox_SHOKUJI2"), plan.SHOKUJI2 == 1);
    tick(report, QStringLiteral("CheckBox_SHOKUJI3"), plan.SHOKUJI3 == 1);
    tick(report, QStringLiteral("CheckBox_SHOKUJI4"), plan.SHOKUJI4 == 1);
    report.setVisible(QStringLiteral("SHOKUJI4_KBN_3"), plan.SHOKUJI4_KBN_3 == 1);
    report.setVisible(QStringLiteral("SHOKUJI4_KBN_1"), plan.SHOKUJI4_KBN == 1);
    report.setVisible(QStringLiteral("SHOKUJI4_KBN_2"), plan.SHOKUJI4_KBN == 2);
    setColumnText(report, QStringLiteral("SHOKUJI4_KOMOKU"), plan.SHOKUJI4_KOMOKU);
    report.setText(QStringLiteral("SHOKUJI4_KIS"), countText(plan.SHOKUJI4_KIS));
    tick(report, QStringLiteral("CheckBox_CB32"), plan.CB32 == 1);
    report.setVisible(QStringLiteral("SHOKUJI5_KBN_3"), plan.SHOKUJI5_KBN_3 == 1);
    report.setVisible(QStringLiteral("SHOKUJI5_KBN_1"), plan.SHOKUJI5_KBN == 1);
    report.setVisible(QStringLiteral("SHOKUJI5_KBN_2"), plan.SHOKUJI5_KBN == 2);
    setColumnText(report, QStringLiteral("SHOKUJI5_KOMOKU"), plan.SHOKUJI5_KOMOKU);
    report.setText(QStringLiteral("SHOKUJI5_KIS"), countText(plan.SHOKUJI5_KIS));
    tick(report, QStringLiteral("CheckBox_CB33"), plan.CB33 == 1);
    report.setVisible(QStringLiteral("SHOKUJI6_1"), plan.SHOKUJI6 == 1);
    report.setVisible(QStringLiteral("SHOKUJI6_2"), plan.SHOKUJI6 == 2);
    setColumnText(report, QStringLiteral("SHOKUJI6_ETC"), plan.SHOKUJI6_ETC);
    tick(report, QStringLiteral("CheckBox_SHOKUJI7"), plan.SHOKUJI7 == 1);
    report.setVisible(QStringLiteral("SHOKUJI7_ASA"), plan.SHOKUJI7_ASA == 1);
    report.setVisible(QStringLiteral("SHOKUJI7_HIRU"), plan.SHOKUJI7_HIRU == 1);
    report.setVisible(QStringLiteral("SHOKUJI7_YU"), plan.SHOKUJI7_YU == 1);
    tick(report, QStringLiteral("CheckBox_SHOKUJI8"), plan.SHOKUJI8 == 1);
    tick(report, QStringLiteral("CheckBox_CB36"), plan.CB36 == 1);
    setColumnText(report, QStringLiteral("SHOKUJI9_NAIYO"), plan.SHOKUJI9_NAIYO);
    tick(report, QStringLiteral("CheckBox_SHOKUJI10"), plan.SHOKUJI10 == 1);
    setColumnText(report, QStringLiteral("SHOKUJI10_ETC"), plan.SHOKUJI10_ETC);

    // 運動
    tick(report, QStringLiteral("CheckBox_CB41"), plan.CB41 == 1);
    tick(report, QStringLiteral("CheckBox_CB42"), plan.CB42 == 1);
    fillCircledChoice(report, QStringLiteral("UNDO1_KND"), QStringLiteral("UNDO1_KND_NAIYO2"), plan.UNDO1_KND,
                      plan.UNDO1_KND_NAIYO2, QStringLiteral("ウォーキング"));
    setColumnText(report, QStringLiteral("UNDO1_KND_NAIYO"), plan.UNDO1_KND_NAIYO);
    fillCircledChoice(report, QStringLiteral("UNDO1_TIME"), QStringLiteral("UNDO1_TIME_NAIYO2"),
                      plan.UNDO1_TIME, plan.UNDO1_TIME_NAIYO2, QStringLiteral("３０分以上"));
    setColumnText(report, QStringLiteral("UNDO1_TIME_NAIYO"), plan.UNDO1_TIME_NAIYO);
    report.setVisible(QStringLiteral("UNDO1_HIND_1"), plan.UNDO1_HIND == 1);
    report.setVisible(QStringLiteral("UNDO1_HIND_2"), plan.UNDO1_HIND == 2);
    setColumnText(report, QStringLiteral("UNDO1_HIND_NAIYO"), plan.UNDO1_HIND_NAIYO);
    report.setVisible(QStringLiteral("UNDO1_KYOD_1"), plan.UNDO1_KYOD == 1);
    report.setVisible(QStringLiteral("UNDO1_KYOD_2"), plan.UNDO1_KYOD == 2);
    setColumnText(report, QStringLiteral("UNDO1_KYOD_HAKU"), plan.UNDO1_KYOD_HAKU);
    setColumnText(report, QStringLiteral("UNDO1_KYOD_NAIYO"), plan.UNDO1_KYOD_NAIYO);
    tick(report, QStringLiteral("CheckBox_CB43"), plan.CB43 == 1);
    const QString activity = plan.UNDO2_ZOKA_NAIYO.trimmed();
    report.setText(QStringLiteral("UNDO2_ZOKA_NAIYO"),
                   options.omitActivityExample ? activity : QStringLiteral("例：１日１万歩・") + activity);
    tick(report, QStringLiteral("CheckBox_CB44"), plan.CB44 == 1);
    setColumnText(report, QStringLiteral("UNDO3_NAIYO"), plan.UNDO3_NAIYO);

    // たばこ
    tick(report, QStringLiteral("CheckBox_CB45"), plan.CB45 == 1);
    tick(report, QStringLiteral("CheckBox_TABAKO1"), plan.TABAKO1 == 1);
    tick(report, QStringLiteral("CheckBox_TABAKO2"), plan.TABAKO2 == 1);
    tick(report, QStringLiteral("CheckBox_TABAKO3"), plan.TABAKO3 == 1);

    // その他
    tick(report, QStringLiteral("CheckBox_CB49"), plan.CB49 == 1);
    tick(report, QStringLiteral("CheckBox_SONOTA1"), plan.SONOTA1 == 1);
    tick(report, QStringLiteral("CheckBox_SONOTA2"), plan.SONOTA2 == 1);
    tick(report, QStringLiteral("CheckBox_SONOTA3"), plan.SONOTA3_KBN == 1 || plan.SONOTA3_KBN2 == 1);
    report.setVisible(QStringLiteral("SONOTA3_KBN"), plan.SONOTA3_KBN == 1);
    report.setVisible(QStringLiteral("SONOTA3_KBN2"), plan.SONOTA3_KBN2 == 1);
    tick(report, QStringLiteral("CheckBox_SONOTA4"), plan.SONOTA4 == 1);
    tick(report, QStringLiteral("CheckBox_KATEI"), plan.KATEI == 1);
    report.setVisible(QStringLiteral("SONOTA5_KBN"), plan.SONOTA5_KBN == 1);
    report.setVisible(QStringLiteral("SONOTA5_KBN2"), plan.SONOTA5_KBN2 == 1);
    report.setVisible(QStringLiteral("SONOTA5_KBN3"), plan.SONOTA5_KBN3 == 1);
    report.setVisible(QStringLiteral("SONOTA5_KBN4"), plan.SONOTA5_KBN4 == 1);
    tick(report, QStringLiteral("CheckBox_CB61"), plan.CB61 == 1);
    setColumnText(report, QStringLiteral("SONOTA6_NAIYO"), plan.SONOTA6_NAIYO);

    // 検査
    report.setText(QStringLiteral("SMM"), bloodDrawMonth(plan));
    report.setText(QStringLiteral("SDD"), bloodDrawDay(plan));
    tick(report, QStringLiteral("CheckBox_CB12"), plan.CB12 == 1);
    tick(report, QStringLiteral("CheckBox_KUHUKU"), plan.KUHUKU == 1);
    tick(report, QStringLiteral("CheckBox_ZUIJI"), plan.ZUIJI == 1);
    tick(report, QStringLiteral("CheckBox_SYOKUGO"), plan.SYOKUGO == 1);
    setColumnText(report, QStringLiteral("KTIME"), plan.KTIME);
    setColumnText(report, QStringLiteral("KETTO"), plan.KETTO);
    tick(report, QStringLiteral("CheckBox_CB62"), plan.CB62 == 1);
    setColumnText(report, QStringLiteral("HBA1C1"), plan.HBA1C1);
    tick(report, QStringLiteral("CheckBox_SOKORE_2"), plan.SOKORE_2 == 1);
    tick(report, QStringLiteral("CheckBox_CHUSEI_2"), plan.CHUSEI_2 == 1);
    tick(report, QStringLiteral("CheckBox_HDL_2"), plan.HDL_2 == 1);
    tick(report, QStringLiteral("CheckBox_LDL_2"), plan.LDL_2 == 1);
    setColumnText(report, QStringLiteral("SOKORE"), plan.SOKORE);
    setColumnText(report, QStringLiteral("CHUSEI"), plan.CHUSEI);
    setColumnText(report, QStringLiteral("HDL"), plan.HDL);
    setColumnText(report, QStringLiteral("LDL"), plan.LDL);
    tick(report, QStringLiteral("CheckBox_ETC2_2"), plan.ETC2_2 == 1);
    setColumnText(report, QStringLiteral("ETC2"), plan.ETC2);
    tick(report, QStringLiteral("CheckBox_CB8"), plan.CB8 == 1);
    report.setVisible(QStringLiteral("EIYO_1"), plan.EIYO == 1);
    report.setVisible(QStringLiteral("EIYO_2"), plan.EIYO == 2);
    report.setVisible(QStringLiteral("EIYO_3"), plan.EIYO == 3);
    tick(report, QStringLiteral("CheckBox_CB11"), plan.CB11 == 1);
    setColumnText(report, QStringLiteral("ETC"), plan.KNS_ETC);

    setColumnText(report, QStringLiteral("DR_NM"), plan.DR_NM);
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
    options.omitActivityExample = settings::readFlag(settings::param::KBN3);
    return options;
}

void fillPlan2024First(Report& report, const TTESMARIN& plan, const PlanFillOptions& options) {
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
    report.setVisible(QStringLiteral("CheckBox44"), options.count != 1);
    showConfirmation(report, options.count != 1);
}

void fillPlan2024Continuation(Report& report, const TTESMARIN& plan, const PlanFillOptions& options) {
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
    report.setVisible(QStringLiteral("CheckBox70"), options.count != 1);
    tick(report, QStringLiteral("CheckBox70"), plan.CB70 == 1);
    showConfirmation(report, options.count != 1);
}

void fillPlan2026(Report& report, const TTESMARIN& plan, const PlanFillOptions& options) {
    fillHeaderDate(report, planEntryDate(plan));
    tick(report, QStringLiteral("CheckBox45"), options.count == 1);
    tick(report, QStringLiteral("CheckBox47"), options.count != 1);
    fillPatient(report, plan, true);

    report.setText(QStringLiteral("JYOKYO"), planMeasurementText(plan, false) + plan.JYOKYO);
    report.setText(QStringLiteral("TASSEI"), plan.TASSEI);
    report.setText(QStringLiteral("KODO"), plan.KODO);
    for (const char* name : {"JYOKYO", "TASSEI", "KODO"})
        setGoalFontSize(report, QLatin1String(name), options.moji);

    fillBody(report, plan, options);
    hideAll(report, {"Shape25", "Shape32", "Shape39", "Shape42"});
}

void fillPlan2022(Report& report, const TTESMARIN& p, int count) {
    // A patient's first plan comes with the count 0 (no plan listed yet);
    // it is printed as the first plan, as the other editors show it.
    if (count < 1)
        count = 1;
    // Heading: the creation date itself (there is no separate entry date).
    fillHeaderDate(report, eraDateParts(p.KDATE.trimmed()));
    report.setText(QStringLiteral("kaisu"), count == 1 ? QStringLiteral("初回用") : QStringLiteral("継続用"));
    report.setText(QStringLiteral("CNT"), fullWidthNumber(count));
    fillPatient(report, p, false);

    // 検査項目
    setColumnText(report, QStringLiteral("SINCHO"), p.SINCHO);
    tick(report, QStringLiteral("CheckBox_SINCHO"), isSet(p.SINCHO));
    setColumnText(report, QStringLiteral("TAIJYU1"), p.TAIJYU1);
    setColumnText(report, QStringLiteral("TAIJYU2"), p.TAIJYU2);
    tick(report, QStringLiteral("CheckBox_TAIJYU"), isSet(p.TAIJYU1) || isSet(p.TAIJYU2));
    // Computed from height and weight; the stored goal BMI is not used here.
    const QString bmi = planBmiText(p.SINCHO, p.TAIJYU1);
    report.setText(QStringLiteral("BMI"), bmi);
    tick(report, QStringLiteral("CheckBox_BMI"), !bmi.isEmpty());
    setColumnText(report, QStringLiteral("HUKUI1"), p.HUKUI1);
    setColumnText(report, QStringLiteral("HUKUI2"), p.HUKUI2);
    tick(report, QStringLiteral("CheckBox_HUKUI"), isSet(p.HUKUI1) || isSet(p.HUKUI2));
    report.setVisible(QStringLiteral("EIYO_1"), p.EIYO == 1);
    report.setVisible(QStringLiteral("EIYO_2"), p.EIYO == 2);
    report.setVisible(QStringLiteral("EIYO_3"), p.EIYO == 3);
    tick(report, QStringLiteral("CheckBox_EIYO"), p.EIYO > 0);
    setColumnText(report, QStringLiteral("SYUSYUKU1"), p.SYUSYUKU1);
    setColumnText(report, QStringLiteral("KAKUCHO1"), p.KAKUCHO1);
    setColumnText(report, QStringLiteral("SYUSYUKU2"), p.SYUSYUKU2);
    setColumnText(report, QStringLiteral("KAKUCHO2"), p.KAKUCHO2);
    tick(report, QStringLiteral("CheckBox_KETUATU"), isSet(p.KAKUCHO1) || isSet(p.KAKUCHO2));
    tick(report, QStringLiteral("CheckBox_UNDOHUKA"), p.UNDOHUKA == 1);
    setColumnText(report, QStringLiteral("ETC"), p.ETC);
    tick(report, QStringLiteral("CheckBox_ETC"), isSet(p.ETC));

    // 血液検査項目
    report.setText(QStringLiteral("SMM"), bloodDrawMonth(p));
    report.setText(QStringLiteral("SDD"), bloodDrawDay(p));
    tick(report, QStringLiteral("CheckBox_KUHUKU"), p.KUHUKU == 1);
    tick(report, QStringLiteral("CheckBox_ZUIJI"), p.ZUIJI == 1);
    tick(report, QStringLiteral("CheckBox_SYOKUGO"), p.SYOKUGO == 1);
    tick(report, QStringLiteral("CheckBox_KETTO"), p.KUHUKU == 1 || p.ZUIJI == 1 || p.SYOKUGO == 1);
    const struct {
        const char* name;
        QString TTESMARIN::*column;
        const char* box;
    } bloodTexts[] = {{"KTIME", &TTESMARIN::KTIME, nullptr},
                      {"KETTO", &TTESMARIN::KETTO, nullptr},
                      {"HBA1C1", &TTESMARIN::HBA1C1, "CheckBox_HBA1C"},
                      {"HBA1C2", &TTESMARIN::HBA1C2, nullptr},
                      {"SOKORE", &TTESMARIN::SOKORE, "CheckBox_SOKORE"},
                      {"CHUSEI", &TTESMARIN::CHUSEI, "CheckBox_CHUSEI"},
                      {"HDL", &TTESMARIN::HDL, "CheckBox_HDL"},
                      {"LDL", &TTESMARIN::LDL, "CheckBox_LDL"},
                      {"ETC2", &TTESMARIN::ETC2, "CheckBox_ETC2"}};
    for (const auto& item : bloodTexts) {
        setColumnText(report, QLatin1String(item.name), p.*item.column);
        if (item.box != nullptr)
            tick(report, QLatin1String(item.box), isSet(p.*item.column));
    }

    // 問診 and goals
    const int monsin[] = {p.MONSIN1, p.MONSIN2, p.MONSIN3, p.MONSIN4, p.MONSIN5};
    for (int i = 0; i < 5; ++i)
        tick(report, QStringLiteral("CheckBox_MONSIN%1").arg(i + 1), monsin[i] == 1);
    report.setText(QStringLiteral("TASSEI"), p.TASSEI);
    report.setText(QStringLiteral("KODO"), p.KODO);
    setColumnText(report, QStringLiteral("DR_NM"), p.DR_NM);

    // 食事
    tick(report, QStringLiteral("CheckBox_SHOKUJI"),
         p.SHOKUJI1 == 1 || p.SHOKUJI2 == 1 || p.SHOKUJI3 == 1 || p.SHOKUJI4 == 1 || p.SHOKUJI5 == 1 ||
             p.SHOKUJI6 == 1 || p.SHOKUJI7 == 1 || p.SHOKUJI8 == 1 || p.SHOKUJI9 == 1 || p.SHOKUJI10 == 1);
    tick(report, QStringLiteral("CheckBox_SHOKUJI1"), p.SHOKUJI1 == 1);
    tick(report, QStringLiteral("CheckBox_SHOKUJI2"), p.SHOKUJI2 == 1);
    tick(report, QStringLiteral("CheckBox_SHOKUJI3"), p.SHOKUJI3 == 1);
    tick(report, QStringLiteral("CheckBox_SHOKUJI4"), p.SHOKUJI4 == 1);
    report.setVisible(QStringLiteral("SHOKUJI4_KBN_1"), p.SHOKUJI4_KBN == 1);
    report.setVisible(QStringLiteral("SHOKUJI4_KBN_2"), p.SHOKUJI4_KBN == 2);
    setColumnText(report, QStringLiteral("SHOKUJI4_KOMOKU"), p.SHOKUJI4_KOMOKU);
    report.setText(QStringLiteral("SHOKUJI4_KIS"), countText(p.SHOKUJI4_KIS));
    tick(report, QStringLiteral("CheckBox_SHOKUJI5"), p.SHOKUJI5 == 1);
    report.setVisible(QStringLiteral("SHOKUJI5_KBN_1"), p.SHOKUJI5_KBN == 1);
    report.setVisible(QStringLiteral("SHOKUJI5_KBN_2"), p.SHOKUJI5_KBN == 2);
    setColumnText(report, QStringLiteral("SHOKUJI5_KOMOKU"), p.SHOKUJI5_KOMOKU);
    report.setText(QStringLiteral("SHOKUJI5_KIS"), countText(p.SHOKUJI5_KIS));
    tick(report, QStringLiteral("CheckBox_SHOKUJI6"), p.SHOKUJI6 > 0);
    report.setVisible(QStringLiteral("SHOKUJI6_1"), p.SHOKUJI6 == 1);
    report.setVisible(QStringLiteral("SHOKUJI6_2"), p.SHOKUJI6 == 2);
    setColumnText(report, QStringLiteral("SHOKUJI6_ETC"), p.SHOKUJI6_ETC);
    tick(report, QStringLiteral("CheckBox_SHOKUJI7"),
         p.SHOKUJI7_ASA == 1 || p.SHOKUJI7_HIRU == 1 || p.SHOKUJI7_YU == 1);
    report.setVisible(QStringLiteral("SHOKUJI7_ASA"), p.SHOKUJI7_ASA == 1);
    report.setVisible(QStringLiteral("SHOKUJI7_HIRU"), p.SHOKUJI7_HIRU == 1);
    report.setVisible(QStringLiteral("SHOKUJI7_YU"), p.SHOKUJI7_YU == 1);
    tick(report, QStringLiteral("CheckBox_SHOKUJI8"), p.SHOKUJI8 == 1);
    tick(report, QStringLiteral("CheckBox_SHOKUJI9"), isSet(p.SHOKUJI9_NAIYO));
    setColumnText(report, QStringLiteral("SHOKUJI9_NAIYO"), p.SHOKUJI9_NAIYO);
    tick(report, QStringLiteral("CheckBox_SHOKUJI10"), p.SHOKUJI10 == 1);
    setColumnText(report, QStringLiteral("SHOKUJI10_ETC"), p.SHOKUJI10_ETC);
    setColumnText(report, QStringLiteral("TANTO_NM"), p.TANTO_NM);

    // 運動
    const bool prescription = p.UNDO1_KND == 1 || p.UNDO1_TIME == 1 || p.UNDO1_HIND == 1 || p.UNDO1_KYOD == 1;
    tick(report, QStringLiteral("CheckBox_UNDO"), prescription || p.UNDO2_ZOKA == 1 || isSet(p.UNDO3_NAIYO));
    tick(report, QStringLiteral("CheckBox_UNDO1"), prescription);
    report.setVisible(QStringLiteral("UNDO1_KND"), p.UNDO1_KND == 1);
    report.setVisible(QStringLiteral("UNDO1_TIME"), p.UNDO1_TIME == 1);
    report.setVisible(QStringLiteral("UNDO1_HIND_1"), p.UNDO1_HIND == 1);
    report.setVisible(QStringLiteral("UNDO1_KYOD_1"), p.UNDO1_KYOD == 1);
    report.setVisible(QStringLiteral("UNDO1_KYOD_2"), p.UNDO1_KYOD == 2);
    setColumnText(report, QStringLiteral("UNDO1_KND_NAIYO"), p.UNDO1_KND_NAIYO);
    setColumnText(report, QStringLiteral("UNDO1_TIME_NAIYO"), p.UNDO1_TIME_NAIYO);
    setColumnText(report, QStringLiteral("UNDO1_HIND_NAIYO"), p.UNDO1_HIND_NAIYO);
    setColumnText(report, QStringLiteral("UNDO1_KYOD_HAKU"), p.UNDO1_KYOD_HAKU);
    setColumnText(report, QStringLiteral("UNDO1_KYOD_NAIYO"), p.UNDO1_KYOD_NAIYO);
    tick(report, QStringLiteral("CheckBox_UNDO2"), isSet(p.UNDO2_ZOKA_NAIYO));
    setColumnText(report, QStringLiteral("UNDO2_ZOKA_NAIYO"), p.UNDO2_ZOKA_NAIYO);
    tick(report, QStringLiteral("CheckBox_UNDO3"), isSet(p.UNDO3_NAIYO));
    setColumnText(report, QStringLiteral("UNDO3_NAIYO"), p.UNDO3_NAIYO);
    setColumnText(report, QStringLiteral("TANTO_NM2"), p.TANTO_NM2);

    // たばこ
    tick(report, QStringLiteral("CheckBox_TABAKO"), p.TABAKO1 == 1 || p.TABAKO2 == 1 || p.TABAKO3 == 1);
    tick(report, QStringLiteral("CheckBox_TABAKO1"), p.TABAKO1 == 1);
    tick(report, QStringLiteral("CheckBox_TABAKO2"), p.TABAKO2 == 1);
    tick(report, QStringLiteral("CheckBox_TABAKO3"), p.TABAKO3 == 1);
    setColumnText(report, QStringLiteral("TANTO_NM3"), p.TANTO_NM3);

    // その他
    const bool homeMeasurement =
        p.SONOTA5_KBN == 1 || p.SONOTA5_KBN2 == 1 || p.SONOTA5_KBN3 == 1 || p.SONOTA5_KBN4 == 1;
    tick(report, QStringLiteral("CheckBox_SONOTA"),
         p.SONOTA1 == 1 || p.SONOTA2 == 1 || p.SONOTA3 == 1 || p.SONOTA4 == 1 || homeMeasurement ||
             isSet(p.SONOTA6_NAIYO));
    tick(report, QStringLiteral("CheckBox_SONOTA1"), p.SONOTA1 == 1);
    tick(report, QStringLiteral("CheckBox_SONOTA2"), p.SONOTA2 == 1);
    tick(report, QStringLiteral("CheckBox_SONOTA4"), p.SONOTA4 == 1);
    tick(report, QStringLiteral("CheckBox_SONOTA3"), p.SONOTA3_KBN == 1 || p.SONOTA3_KBN2 == 1);
    report.setVisible(QStringLiteral("SONOTA3_KBN"), p.SONOTA3_KBN == 1);
    report.setVisible(QStringLiteral("SONOTA3_KBN2"), p.SONOTA3_KBN2 == 1);
    tick(report, QStringLiteral("CheckBox_SONOTA5"), homeMeasurement);
    report.setVisible(QStringLiteral("SONOTA5_KBN"), p.SONOTA5_KBN == 1);
    report.setVisible(QStringLiteral("SONOTA5_KBN2"), p.SONOTA5_KBN2 == 1);
    report.setVisible(QStringLiteral("SONOTA5_KBN3"), p.SONOTA5_KBN3 == 1);
    report.setVisible(QStringLiteral("SONOTA5_KBN4"), p.SONOTA5_KBN4 == 1);
    tick(report, QStringLiteral("CheckBox_SONOTA6"), isSet(p.SONOTA6_NAIYO));
    setColumnText(report, QStringLiteral("SONOTA6_NAIYO"), p.SONOTA6_NAIYO);
    setColumnText(report, QStringLiteral("TANTO_NM4"), p.TANTO_NM4);

    // 服薬指導
    tick(report, QStringLiteral("CheckBox_HUKUYAKU"), p.HUKUYAKU == 1);
    tick(report, QStringLiteral("CheckBox_HUKUYAKU2"), p.HUKUYAKU2 == 1);
    setColumnText(report, QStringLiteral("TANTO_NM5"), p.TANTO_NM5);

    // Further items
    report.setText(QStringLiteral("MONDAITEN"), p.MONDAITEN.trimmed());
    report.setText(QStringLiteral("RIYOJYOKYO"), p.RIYOJYOKYO.trimmed());
    const struct {
        const char* column;
        int value;
    } yesNo[] = {{"TOKUTEI1", p.TOKUTEI1}, {"TOKUTEI2", p.TOKUTEI2}, {"DOUI", p.DOUI}};
    for (const auto& item : yesNo) {
        tick(report, QStringLiteral("CheckBox_%1_ARI").arg(QLatin1String(item.column)), item.value == 1);
        tick(report, QStringLiteral("CheckBox_%1_NASI").arg(QLatin1String(item.column)), item.value == 0);
    }
    setColumnText(report, QStringLiteral("DR_NM2"), p.DR_NM2);
}

void hideStampGrid(Report& report) {
    for (int n = 95; n <= 113; ++n)
        report.setVisible(QStringLiteral("Memo%1").arg(n), false);
    for (int n = 12; n <= 52; ++n)
        report.setVisible(QStringLiteral("Shape%1").arg(n), false);
}

} // namespace tesmarin

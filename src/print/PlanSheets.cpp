#include "print/PlanSheets.h"

#include "core/AppSettings.h"
#include "core/DateHelpers.h"
#include "core/Settings.h"
#include "db/ClinicRecords.h"
#include "plan/model/PlanField.h"
#include "plan/shared/PlanFieldColumns.h"
#include "print/PlanPrintText.h"
#include "report/Report.h"
#include "report/ReportObject.h"

#include <QHash>
#include <QSet>
#include <QtGlobal>
#include <optional>
#include <utility>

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

// ---- objects named by a plan field ----
//
// A sheet names every object that shows a plan field by the field
// (make_templates.py): "Height" shows the field's value, "Nutrition_2" the
// choice 2 of the field, "Height_Filled" whether the text field is filled.

struct FieldObject {
    enum class Shows {
        Value,  // "Field": the text, or a tick or circle for a ticked field
        Choice, // "Field_N": a tick or circle when the field holds N
        Filled, // "Field_Filled": a tick when the text field is filled
    };
    PlanField field;
    Shows shows;
    int value; // N of "Field_N"; 1 (ticked) for a tick or circle of "Field"
};

std::optional<FieldObject> fieldObjectOf(const QString& name) {
    const qsizetype cut = name.indexOf(QLatin1Char('_'));
    const std::optional<PlanField> field =
        planFieldNamed(cut < 0 ? QStringView(name) : QStringView(name).left(cut));
    if (!field)
        return std::nullopt;
    if (cut < 0)
        return FieldObject{*field, FieldObject::Shows::Value, 1};
    const QStringView rest = QStringView(name).mid(cut + 1);
    if (rest == QLatin1String("Filled"))
        return FieldObject{*field, FieldObject::Shows::Filled, 0};
    bool number = !rest.isEmpty();
    for (QChar c : rest)
        number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!number)
        return std::nullopt;
    return FieldObject{*field, FieldObject::Shows::Choice, rest.toInt()};
}

// How an object shows its field's stored column.
enum class ColumnFill {
    Text,        // the column's text, trimmed
    Memo,        // the column's text as written (line breaks and blanks kept)
    Count,       // a number of times: countText
    TickWhenSet, // a check box ticked when the text column is not blank
    TickWhen,    // a check box ticked when the number column holds the value
    ShowWhen,    // a circle shown when the number column holds the value
};

// What the object's kind and name ask of a column of the kind; none when
// they do not fit it (a template fault that unfilledPlanSheetObjects names).
std::optional<ColumnFill> columnFillOf(ReportObjectKind kind, const FieldObject& object, FieldKind column) {
    const bool text = column == FieldKind::Text || column == FieldKind::Memo;
    switch (object.shows) {
    case FieldObject::Shows::Value:
        if (kind == ReportObjectKind::Text && column == FieldKind::Text)
            return ColumnFill::Text;
        if (kind == ReportObjectKind::Text && column == FieldKind::Memo)
            return ColumnFill::Memo;
        if (kind == ReportObjectKind::Text && column == FieldKind::Number)
            return ColumnFill::Count;
        if (kind == ReportObjectKind::CheckBox && column == FieldKind::Check)
            return ColumnFill::TickWhen;
        if (kind == ReportObjectKind::Ellipse && column == FieldKind::Check)
            return ColumnFill::ShowWhen;
        return std::nullopt;
    case FieldObject::Shows::Choice:
        if (text)
            return std::nullopt;
        if (kind == ReportObjectKind::CheckBox)
            return ColumnFill::TickWhen;
        if (kind == ReportObjectKind::Ellipse)
            return ColumnFill::ShowWhen;
        return std::nullopt;
    case FieldObject::Shows::Filled:
        if (kind == ReportObjectKind::CheckBox && text)
            return ColumnFill::TickWhenSet;
        return std::nullopt;
    }
    return std::nullopt;
}

void fillFromColumn(Report& report, const QString& name, ColumnFill fill, const FieldColumn& column,
                    int value, const StoredPlan& plan) {
    switch (fill) {
    case ColumnFill::Text:
        report.setText(name, (plan.*column.text).trimmed());
        break;
    case ColumnFill::Memo:
        report.setText(name, plan.*column.text);
        break;
    case ColumnFill::Count:
        report.setText(name, countText(plan.*column.number));
        break;
    case ColumnFill::TickWhenSet:
        report.setChecked(name, isSet(plan.*column.text));
        break;
    case ColumnFill::TickWhen:
        report.setChecked(name, plan.*column.number == value);
        break;
    case ColumnFill::ShowWhen:
        report.setVisible(name, plan.*column.number == value);
        break;
    }
}

// ---- the fields a sheet fills by a rule of its own ----

// The sheets a rule holds on.
enum SheetSet : unsigned {
    On2022 = 1u << 0,
    OnFirst2024 = 1u << 1,
    OnContinuation2024 = 1u << 2,
    On2026 = 1u << 3,
    On2024And2026 = OnFirst2024 | OnContinuation2024 | On2026,
    OnEverySheet = On2022 | On2024And2026,
};

unsigned sheetBit(PlanSheet sheet) {
    switch (sheet) {
    case PlanSheet::Sheet2022:
        return On2022;
    case PlanSheet::First2024:
        return OnFirst2024;
    case PlanSheet::Continuation2024:
        return OnContinuation2024;
    case PlanSheet::Sheet2026:
        return On2026;
    }
    return 0;
}

// What a rule fills: the objects of one field on one sheet.
struct FieldFill {
    Report& report;
    PlanSheet sheet;
    const StoredPlan& plan;
    const PlanFillOptions& options;
    PlanField field;

    // "Field", or "Field_N" for a value N.
    QString name(int value = 0) const {
        const QString fieldName = planFieldName(field);
        return value == 0 ? fieldName : fieldName + QLatin1Char('_') + QString::number(value);
    }
    void text(const QString& text) const { report.setText(name(), text); }
    void tick(bool on) const { report.setChecked(name(), on); }
    void show(int value, bool shown) const { report.setVisible(name(value), shown); }
    // The goal texts at the size the print options chose: as designed, 10 pt
    // or 8 pt.
    void goalText(const QString& text) const {
        report.setText(name(), text);
        if (options.goalTextSize == 2)
            report.setFontSizePt(name(), 10);
        else if (options.goalTextSize == 3)
            report.setFontSizePt(name(), 8);
    }
    // A choice printed inside its circle: the typed text, or the default
    // word when only the list entry was chosen; nothing otherwise.
    void circledChoice(int chosen, const QString& typed, const QString& defaultWord) const {
        const bool shown = chosen == 1 || isSet(typed);
        show(1, shown);
        text(shown ? (isSet(typed) ? typed.trimmed() : defaultWord) : QString());
    }
};

struct OwnRule {
    PlanField field;
    unsigned sheets;
    void (*fill)(const FieldFill&);
};

using F = PlanField;

// Exercise prescribed on the 2022 sheet: one of its four lists chosen.
bool exercisePrescribed(const StoredPlan& p) {
    return p.UNDO1_KND == 1 || p.UNDO1_TIME == 1 || p.UNDO1_HIND == 1 || p.UNDO1_KYOD == 1;
}

bool homeMeasurement(const StoredPlan& p) {
    return p.SONOTA5_KBN == 1 || p.SONOTA5_KBN2 == 1 || p.SONOTA5_KBN3 == 1 || p.SONOTA5_KBN4 == 1;
}

// clang-format off
// Every other object named by a field shows the field's stored column as the
// column tables declare it (storedColumnOf); these fields are filled
// otherwise on the sheets named.
const OwnRule kOwnRules[] = {
    // The birthday is one stored date: its era circled, its parts written.
    {F::BirthEra, OnEverySheet, [](const FieldFill& f) {
        const QChar letter = planBirthday(f.plan.BIRTHDAY).eraLetter;
        for (const Era& era : eras())
            f.show(era.code, letter == era.letter);
    }},
    {F::BirthYear, OnEverySheet, [](const FieldFill& f) { f.text(planBirthday(f.plan.BIRTHDAY).year); }},
    {F::BirthMonth, OnEverySheet, [](const FieldFill& f) { f.text(planBirthday(f.plan.BIRTHDAY).month); }},
    {F::BirthDay, OnEverySheet, [](const FieldFill& f) { f.text(planBirthday(f.plan.BIRTHDAY).day); }},
    // So is the blood-draw date.
    {F::BloodDrawMonth, OnEverySheet, [](const FieldFill& f) { f.text(bloodDrawMonth(f.plan)); }},
    {F::BloodDrawDay, OnEverySheet, [](const FieldFill& f) { f.text(bloodDrawDay(f.plan)); }},
    // "睡眠の確保" has no column: ticked with either of its parts.
    {F::Sleep, OnEverySheet, [](const FieldFill& f) {
        f.tick(f.plan.SONOTA3_KBN == 1 || f.plan.SONOTA3_KBN2 == 1);
    }},
    // The blood pressure box follows the goal pressures (2024, 2026) or
    // either diastolic pressure (2022), not its stored box.
    {F::BloodPressureBox, On2024And2026, [](const FieldFill& f) {
        f.tick(isSet(f.plan.SYUSYUKU2) || isSet(f.plan.KAKUCHO2));
    }},
    {F::BloodPressureBox, On2022, [](const FieldFill& f) {
        f.tick(isSet(f.plan.KAKUCHO1) || isSet(f.plan.KAKUCHO2));
    }},
    // The 2024 and 2026 sheets print the kind and the time of exercise as a
    // word in a circle ("Field_1") and the typed wording ("Field").
    {F::ExerciseKind, On2024And2026, [](const FieldFill& f) {
        f.circledChoice(f.plan.UNDO1_KND, f.plan.UNDO1_KND_NAIYO2, QStringLiteral("ウォーキング"));
    }},
    {F::ExerciseTime, On2024And2026, [](const FieldFill& f) {
        f.circledChoice(f.plan.UNDO1_TIME, f.plan.UNDO1_TIME_NAIYO2, QStringLiteral("３０分以上"));
    }},
    // The daily activity follows the example "例：１日１万歩・" unless the
    // settings leave it out (the 2022 sheet prints the example as a caption).
    {F::DailyActivityText, On2024And2026, [](const FieldFill& f) {
        const QString activity = f.plan.UNDO2_ZOKA_NAIYO.trimmed();
        f.text(f.options.omitActivityExample ? activity : QStringLiteral("例：１日１万歩・") + activity);
    }},
    // The goal texts at the chosen size; the measured values open the first
    // goal box of the sheet.
    {F::AchievementGoal, On2024And2026, [](const FieldFill& f) {
        f.goalText(f.sheet == PlanSheet::First2024 ? planMeasurementText(f.plan, true) + f.plan.TASSEI
                                                   : f.plan.TASSEI);
    }},
    {F::GoalStatus, On2024And2026, [](const FieldFill& f) {
        f.goalText(planMeasurementText(f.plan, false) + f.plan.JYOKYO);
    }},
    {F::ActionGoal, On2024And2026, [](const FieldFill& f) { f.goalText(f.plan.KODO); }},
    // The 2024 and 2026 sheets print the other test from KNS_ETC.
    {F::OtherTest, On2024And2026, [](const FieldFill& f) { f.text(f.plan.KNS_ETC.trimmed()); }},
    // The confirmation is asked for continued plans only.
    {F::ExplanationConfirmed, OnContinuation2024, [](const FieldFill& f) {
        f.report.setVisible(f.name(), f.options.count != 1);
        f.tick(f.plan.CB70 == 1);
    }},
    // The 2022 sheet ticks its headings from the values below them.
    {F::WeightBox, On2022, [](const FieldFill& f) { f.tick(isSet(f.plan.TAIJYU1) || isSet(f.plan.TAIJYU2)); }},
    // Computed from height and weight; the stored goal BMI is not used here.
    {F::BmiBox, On2022, [](const FieldFill& f) { f.tick(!planBmiText(f.plan.SINCHO, f.plan.TAIJYU1).isEmpty()); }},
    {F::WaistBox, On2022, [](const FieldFill& f) { f.tick(isSet(f.plan.HUKUI1) || isSet(f.plan.HUKUI2)); }},
    {F::NutritionBox, On2022, [](const FieldFill& f) { f.tick(f.plan.EIYO > 0); }},
    {F::GlucoseBox, On2022, [](const FieldFill& f) {
        f.tick(f.plan.KUHUKU == 1 || f.plan.ZUIJI == 1 || f.plan.SYOKUGO == 1);
    }},
    {F::DietBox, On2022, [](const FieldFill& f) {
        const StoredPlan& p = f.plan;
        f.tick(p.SHOKUJI1 == 1 || p.SHOKUJI2 == 1 || p.SHOKUJI3 == 1 || p.SHOKUJI4 == 1 || p.SHOKUJI5 == 1 ||
               p.SHOKUJI6 == 1 || p.SHOKUJI7 == 1 || p.SHOKUJI8 == 1 || p.SHOKUJI9 == 1 || p.SHOKUJI10 == 1);
    }},
    {F::Snack, On2022, [](const FieldFill& f) { f.tick(f.plan.SHOKUJI5 == 1); }},
    {F::EatingWay, On2022, [](const FieldFill& f) { f.tick(f.plan.SHOKUJI6 > 0); }},
    {F::MealTimes, On2022, [](const FieldFill& f) {
        f.tick(f.plan.SHOKUJI7_ASA == 1 || f.plan.SHOKUJI7_HIRU == 1 || f.plan.SHOKUJI7_YU == 1);
    }},
    {F::ExerciseBox, On2022, [](const FieldFill& f) {
        f.tick(exercisePrescribed(f.plan) || f.plan.UNDO2_ZOKA == 1 || isSet(f.plan.UNDO3_NAIYO));
    }},
    {F::ExercisePrescription, On2022, [](const FieldFill& f) { f.tick(exercisePrescribed(f.plan)); }},
    {F::SmokingBox, On2022, [](const FieldFill& f) {
        f.tick(f.plan.TABAKO1 == 1 || f.plan.TABAKO2 == 1 || f.plan.TABAKO3 == 1);
    }},
    {F::OtherLifestyleBox, On2022, [](const FieldFill& f) {
        const StoredPlan& p = f.plan;
        f.tick(p.SONOTA1 == 1 || p.SONOTA2 == 1 || p.SONOTA3 == 1 || p.SONOTA4 == 1 || homeMeasurement(p) ||
               isSet(p.SONOTA6_NAIYO));
    }},
    {F::HomeMeasurement, On2022, [](const FieldFill& f) { f.tick(homeMeasurement(f.plan)); }},
    // The yes/no pairs are one column each: 1 "有", 0 "無".
    {F::HealthCheckYes, On2022, [](const FieldFill& f) { f.tick(f.plan.TOKUTEI1 == 1); }},
    {F::HealthCheckNo, On2022, [](const FieldFill& f) { f.tick(f.plan.TOKUTEI1 == 0); }},
    {F::HealthGuidanceYes, On2022, [](const FieldFill& f) { f.tick(f.plan.TOKUTEI2 == 1); }},
    {F::HealthGuidanceNo, On2022, [](const FieldFill& f) { f.tick(f.plan.TOKUTEI2 == 0); }},
    {F::ConsentYes, On2022, [](const FieldFill& f) { f.tick(f.plan.DOUI == 1); }},
    {F::ConsentNo, On2022, [](const FieldFill& f) { f.tick(f.plan.DOUI == 0); }},
};
// clang-format on

const OwnRule* ownRuleOf(PlanField field, PlanSheet sheet) {
    for (const OwnRule& rule : kOwnRules) {
        if (rule.field == field && (rule.sheets & sheetBit(sheet)) != 0)
            return &rule;
    }
    return nullptr;
}

// An object of a sheet named by a field, as the template draws it.
struct NamedObject {
    QString name;
    ReportObjectKind kind;
    FieldObject shows;
};

// The objects of the sheet named by a field, in drawing order (copied, so
// that filling them does not touch what is being read).
QList<NamedObject> fieldObjectsOf(const Report& report) {
    // The same names come back on every sheet printed: each is read once
    // (per thread).
    thread_local QHash<QString, std::optional<FieldObject>> read;
    const QList<const ReportObject*> objects = report.objects();
    QList<NamedObject> named;
    named.reserve(objects.size());
    for (const ReportObject* object : objects) {
        auto found = read.constFind(object->name);
        if (found == read.cend())
            found = read.insert(object->name, fieldObjectOf(object->name));
        if (const std::optional<FieldObject>& shows = found.value())
            named.append({object->name, object->kind, *shows});
    }
    return named;
}

// Whether the object shows its field's stored column, and how.
std::optional<std::pair<FieldColumn, ColumnFill>> columnOfObject(const NamedObject& object) {
    const std::optional<FieldColumn> column = storedColumnOf(object.shows.field);
    if (!column)
        return std::nullopt;
    const std::optional<ColumnFill> fill = columnFillOf(object.kind, object.shows, column->kind);
    if (!fill)
        return std::nullopt;
    return std::make_pair(*column, *fill);
}

// Fills every object of the sheet that is named by a field: by the field's
// own rule on this sheet, else from its stored column. An object neither
// fills is left as the template draws it (unfilledPlanSheetObjects names
// such objects; the templates have none).
void fillFieldObjects(Report& report, PlanSheet sheet, const StoredPlan& plan,
                      const PlanFillOptions& options) {
    QSet<PlanField> ruled;
    for (const NamedObject& object : fieldObjectsOf(report)) {
        const PlanField field = object.shows.field;
        if (const OwnRule* rule = ownRuleOf(field, sheet)) {
            if (!ruled.contains(field)) {
                ruled.insert(field);
                rule->fill(FieldFill{report, sheet, plan, options, field});
            }
        } else if (const auto shown = columnOfObject(object)) {
            fillFromColumn(report, object.name, shown->second, shown->first, object.shows.value, plan);
        }
    }
}

// ---- the objects that show something other than one field ----

void fillHeaderDate(Report& report, const EraDateParts& date) {
    report.setText(QStringLiteral("EntryDateEra"), date.gengo);
    report.setText(QStringLiteral("EntryDateYear"), date.year);
    report.setText(QStringLiteral("EntryDateMonth"), date.month);
    report.setText(QStringLiteral("EntryDateDay"), date.day);
}

// The first-or-continuation word and the count of the 2022 and 2024 sheets.
void fillContinuation(Report& report, int count) {
    report.setText(QStringLiteral("FirstOrContinuationWord"),
                   count == 1 ? QStringLiteral("初回用") : QStringLiteral("継続用"));
    report.setText(QStringLiteral("ContinuationCount"), fullWidthNumber(count));
}

void fillPatient(Report& report, const StoredPlan& plan, bool ageOverride) {
    report.setText(QStringLiteral("PatientNameOnSheet"), plan.PATIENT_NM + QStringLiteral("  様"));
    report.setText(QStringLiteral("AgeOnSheet"), planAgeText(plan, ageOverride));
}

void hideAll(Report& report, std::initializer_list<const char*> names) {
    for (const char* name : names)
        report.setVisible(QLatin1String(name), false);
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

PlanFillOptions planFillOptionsFromSettings(int count, int goalTextSize) {
    PlanFillOptions options;
    options.count = count;
    options.goalTextSize = goalTextSize;
    options.omitActivityExample = settings::readFlag(settings::param::hideStepsExample);
    return options;
}

void fillPlan2024First(Report& report, const StoredPlan& plan, const PlanFillOptions& options) {
    fillHeaderDate(report, planEntryDate(plan));
    fillContinuation(report, options.count);
    fillPatient(report, plan, true);
    fillFieldObjects(report, PlanSheet::First2024, plan, options);
    // The stamp grid's right-hand cells that the first-visit layout merges.
    hideAll(report, {"Shape23", "Shape27", "Shape33", "Shape42", "Shape44"});
    const bool continued = options.count != 1;
    for (const char* name : {"Confirmation", "ConfirmationText1", "ConfirmationText2"})
        report.setVisible(QLatin1String(name), continued);
}

void fillPlan2024Continuation(Report& report, const StoredPlan& plan, const PlanFillOptions& options) {
    fillHeaderDate(report, planEntryDate(plan));
    fillContinuation(report, options.count);
    fillPatient(report, plan, true);
    fillFieldObjects(report, PlanSheet::Continuation2024, plan, options);
    hideAll(report, {"Shape25", "Shape32", "Shape39", "Shape42"});
    const bool continued = options.count != 1;
    for (const char* name : {"ConfirmationText1", "ConfirmationText2"})
        report.setVisible(QLatin1String(name), continued);
}

void fillPlan2026(Report& report, const StoredPlan& plan, const PlanFillOptions& options) {
    fillHeaderDate(report, planEntryDate(plan));
    report.setChecked(QStringLiteral("FirstPlan"), options.count == 1);
    report.setChecked(QStringLiteral("ContinuedPlan"), options.count != 1);
    fillPatient(report, plan, true);
    fillFieldObjects(report, PlanSheet::Sheet2026, plan, options);
    hideAll(report, {"Shape25", "Shape32", "Shape39", "Shape42"});
}

void fillPlan2022(Report& report, const StoredPlan& plan, int count) {
    // A patient's first plan comes with the count 0 (no plan listed yet);
    // it is printed as the first plan, as the other editors show it.
    PlanFillOptions options;
    options.count = qMax(count, 1);
    // Heading: the creation date itself (there is no separate entry date).
    fillHeaderDate(report, eraDateParts(plan.KDATE.trimmed()));
    fillContinuation(report, options.count);
    fillPatient(report, plan, false);
    fillFieldObjects(report, PlanSheet::Sheet2022, plan, options);
    // Computed from height and weight; the stored goal BMI is not used here.
    report.setText(QStringLiteral("BmiFromHeightAndWeight"), planBmiText(plan.SINCHO, plan.TAIJYU1));
}

QStringList unfilledPlanSheetObjects(const Report& report, PlanSheet sheet) {
    QStringList unfilled;
    for (const NamedObject& object : fieldObjectsOf(report)) {
        if (ownRuleOf(object.shows.field, sheet) == nullptr && !columnOfObject(object))
            unfilled.append(object.name);
    }
    return unfilled;
}

QStringList planSheetObjectsOf(PlanSheet sheet, PlanField field) {
    QStringList names;
    for (const NamedObject& object : fieldObjectsOf(loadPlanSheet(sheet))) {
        if (object.shows.field == field)
            names.append(object.name);
    }
    return names;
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

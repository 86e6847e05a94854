// The plan form's rules without a window: the revisions, the automatic ticks of every
// screen, the one main disease and the columns the 2022 second sheet
// derives from its boxes. The values are what a screen would show.

#include "plan/form2022/Plan2022Record.h"
#include "plan/model/PlanRevision.h"
#include "plan/model/PlanTicks.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using enum PlanField;

// One value a screen field can show, tagged by kind. The showing function reads only the member
// that matches the kind: text for Text, whether text is empty for Tick, and the index for Choice.
// The default choice of -1 yields no box in the cases below.
struct Shown {
    enum Kind { Text, Tick, Choice } kind;
    QString text;
    int choice = -1;
};

// The result holds only the one field, so boxesToTick decides from the source's own value and no
// other field can change the outcome of a case.
PlanScreenValues showing(PlanField field, const Shown& shown) {
    PlanScreenValues values;
    switch (shown.kind) {
    case Shown::Text:
        values.setText(field, shown.text);
        break;
    case Shown::Tick:
        // A tick is read as any non-empty text. That is why ticked carries "x" and unticked an
        // empty string instead of using a separate flag.
        values.setChecked(field, !shown.text.isEmpty());
        break;
    case Shown::Choice:
        values.setChoice(field, shown.choice);
        break;
    }
    return values;
}

// Converting from UTF-8 lets Japanese entries, such as the alcohol item, reach the field intact.
// The choice stays at its default of -1.
const Shown typed(const char* text) {
    return {Shown::Text, QString::fromUtf8(text)};
}
const Shown ticked{Shown::Tick, QStringLiteral("x")};
const Shown unticked{Shown::Tick, QString()};
// Index 0 is the first entry of the list, which is enough to count as a choice. The nothingChosen
// value keeps -1.
const Shown chosen{Shown::Choice, QString(), 0};
const Shown nothingChosen{Shown::Choice, QString(), -1};

// One expectation: on screen, when source changes at moment and shows shown, boxesToTick returns
// exactly boxes, in this order. An empty list means nothing is ticked.
struct TickCase {
    TickingScreen screen;
    PlanField source;
    TickMoment moment;
    Shown shown;
    QList<PlanField> boxes;
};

TEST(PlanTicks, AFieldHoldingAValueTicksTheBoxesOfItsLine) {
    using enum TickingScreen;
    using enum TickMoment;
    // The rules depend on both the screen and the moment. GoalSystolic "130" ticks nothing while
    // Typing on Editor2024 but ticks BloodPressureBox on Leaving. Blank "  " text counts as empty.
    // Height ticks nothing on Editor2024 but ticks HeightBox on First2022. A box can itself be a
    // source, as with ExercisePrescription and Sleep.
    const TickCase cases[] = {
        // The 2024/2026 editor.
        {Editor2024, GoalDiastolic, Typing, typed("80"), {BloodPressureBox}},
        {Editor2024, GoalDiastolic, Typing, typed("  "), {}},
        {Editor2024, GoalSystolic, Typing, typed("130"), {}},
        {Editor2024, GoalSystolic, Leaving, typed("130"), {BloodPressureBox}},
        {Editor2024, SnackKindOrAmount, Choosing, chosen, {Snack}},
        {Editor2024, SnackKindOrAmount, Choosing, nothingChosen, {}},
        {Editor2024, ExerciseIntensity, Choosing, chosen, {ExercisePrescription}},
        {Editor2024, ExercisePrescription, Ticking, ticked, {ExerciseBox}},
        {Editor2024, ExercisePrescription, Ticking, unticked, {}},
        {Editor2024, Fasting, Leaving, ticked, {GlucoseBox}},
        {Editor2024, AfterMeal, Leaving, ticked, {}},
        {Editor2024, HbA1c, Typing, typed("6.9"), {HbA1cBox}},
        {Editor2024, GoalHbA1c, Leaving, typed("7"), {GoalHbA1cBox}},
        {Editor2024, Nutrition, Leaving, nothingChosen, {}},
        {Editor2024, Nutrition, Leaving, chosen, {NutritionBox}},
        {Editor2024, OtherBloodTest, Leaving, typed("尿酸"), {OtherBloodTestBox}},
        {Editor2024, Height, Leaving, typed("170"), {}},
        // The first sheet of the 2022 editor.
        {First2022, Height, Leaving, typed("170"), {HeightBox}},
        {First2022, GoalWeight, Leaving, typed("60"), {WeightBox}},
        {First2022, GoalHbA1c, Leaving, typed("6.5"), {HbA1cBox}},
        {First2022, Diastolic, Leaving, typed("80"), {BloodPressureBox}},
        {First2022, AfterMeal, Ticking, ticked, {GlucoseBox}},
        {First2022, GoalDiastolic, Typing, typed("80"), {}},
        // Its second sheet.
        {Second2022, SleepQuality, Ticking, ticked, {Sleep}},
        {Second2022, Sleep, Ticking, ticked, {OtherLifestyleBox}},
        {Second2022, SleepQuantity, Ticking, ticked, {OtherLifestyleBox}},
        {Second2022, HomeSteps, Ticking, ticked, {HomeMeasurement}},
        {Second2022, HomeMeasurement, Ticking, ticked, {}},
        {Second2022, Breakfast, Ticking, ticked, {MealTimes}},
        {Second2022, EatingWayChoice, Leaving, chosen, {EatingWay}},
        {Second2022, AlcoholItem, Leaving, typed("ビール"), {Alcohol}},
        {Second2022, ExercisePulse, Leaving, typed("110"), {ExercisePrescription}},
        {Second2022, OtherLifestyleText, Leaving, typed("禁酒"), {OtherLifestyle}},
    };
    // The trace names the source field so that a failing row can be found. Several rows share a
    // source, so the moment and screen of the row must be read from the table.
    for (const TickCase& c : cases) {
        SCOPED_TRACE(planFieldName(c.source).toStdString());
        EXPECT_EQ(boxesToTick(c.screen, c.source, c.moment, showing(c.source, c.shown)), c.boxes);
    }
}

// Two guards on the rule tables. A rule whose box equals its source would tick the field that
// triggered it. Each of the three screens must have at least one rule.
TEST(PlanTicks, EveryRuleTicksAnotherFieldAndEveryScreenHasRules) {
    for (TickingScreen screen :
         {TickingScreen::First2022, TickingScreen::Second2022, TickingScreen::Editor2024}) {
        EXPECT_FALSE(tickRules(screen).empty());
        for (const TickRule& rule : tickRules(screen))
            EXPECT_NE(rule.source, rule.box) << planFieldName(rule.source).toStdString();
    }
}

// Ticking one main disease returns the other two, in a fixed order, to be unticked. A field that
// is not a disease returns an empty list.
TEST(PlanTicks, OneMainDisease) {
    EXPECT_EQ(diseasesToUntick(Diabetes), (QList<PlanField>{Hypertension, Dyslipidaemia}));
    EXPECT_EQ(diseasesToUntick(Hypertension), (QList<PlanField>{Diabetes, Dyslipidaemia}));
    EXPECT_EQ(diseasesToUntick(Dyslipidaemia), (QList<PlanField>{Diabetes, Hypertension}));
    EXPECT_TRUE(diseasesToUntick(Height).isEmpty());
}

// One second-sheet input, made of boxes ticked and texts typed, and the six integer columns that
// Plan2022_SaveSheet2 should write from it.
struct SecondSheetCase {
    const char* what;
    QList<PlanField> ticked;
    QList<std::pair<PlanField, QString>> typed;
    int shokuji5, shokuji7, undo2Zoka, tokutei1, tokutei2, doui;
};

// A yes box alone gives 1. With HealthCheckYes and HealthCheckNo both ticked, or ConsentNo ticked,
// the columns read 0. SHOKUJI5 and UNDO2_ZOKA become 1 from typed text alone, with no box ticked.
TEST(Plan2022Record, TheSecondSheetDerivesItsColumnsFromItsBoxes) {
    const SecondSheetCase cases[] = {
        {"nothing", {}, {}, 0, 0, 0, 0, 0, 0},
        {"yes answers", {HealthCheckYes, HealthGuidanceYes, ConsentYes}, {}, 0, 0, 0, 1, 1, 1},
        {"yes and no ticked store no", {HealthCheckYes, HealthCheckNo, ConsentNo}, {}, 0, 0, 0, 0, 0, 0},
        {"a meal time", {Lunch}, {}, 0, 1, 0, 0, 0, 0},
        {"a snack item", {}, {{SnackItem, QStringLiteral("ケーキ")}}, 1, 0, 0, 0, 0, 0},
        {"snack times", {}, {{SnackTimesAWeek, QStringLiteral("3")}}, 1, 0, 0, 0, 0, 0},
        {"daily activity", {}, {{DailyActivityText, QStringLiteral("階段")}}, 0, 0, 1, 0, 0, 0},
    };
    for (const SecondSheetCase& c : cases) {
        SCOPED_TRACE(c.what);
        PlanScreenValues values;
        for (PlanField box : c.ticked)
            values.setChecked(box, true);
        for (const auto& [field, text] : c.typed)
            values.setText(field, text);
        // A fresh record for each case keeps columns written in one case from carrying into the
        // next.
        StoredPlan record;
        Plan2022_SaveSheet2(values, record);
        EXPECT_EQ(record.SHOKUJI5, c.shokuji5);
        EXPECT_EQ(record.SHOKUJI7, c.shokuji7);
        EXPECT_EQ(record.UNDO2_ZOKA, c.undo2Zoka);
        EXPECT_EQ(record.TOKUTEI1, c.tokutei1);
        EXPECT_EQ(record.TOKUTEI2, c.tokutei2);
        EXPECT_EQ(record.DOUI, c.doui);
    }
}

// An editor kind and a configured version number, the sheets printDecision should print, and
// whether it should refuse with a message.
struct PrintCase {
    PlanEditorKind editor;
    int version;
    PrintedSheets sheets;
    bool refused;
};

TEST(PlanRevision, EveryEditorPrintsTheConfiguredRevisionOrSaysWhyNot) {
    using enum PlanEditorKind;
    using enum PrintedSheets;
    // Editor2022 previews First2024Preview for versions 2 and 3. Editor2024 accepts only 1 and 2.
    // Editor2026 accepts 1 to 3. Each refused row expects None.
    const PrintCase cases[] = {
        {Editor2022, 1, Sheet2022, false},
        {Editor2022, 2, First2024Preview, false},
        {Editor2022, 3, First2024Preview, false},
        {Editor2022, 4, None, true},
        {Editor2024, 1, Sheet2022, false},
        {Editor2024, 2, Sheets2024, false},
        {Editor2024, 3, None, true},
        {Editor2024, 0, None, true},
        {Editor2026, 1, Sheet2022, false},
        {Editor2026, 2, Sheets2024, false},
        {Editor2026, 3, Sheet2026, false},
        {Editor2026, 9, None, true},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.version);
        const PrintDecision decision = printDecision(c.editor, c.version);
        EXPECT_EQ(decision.sheets, c.sheets);
        // Only whether the refusal text is empty is checked, not what it says.
        EXPECT_EQ(decision.refusal.isEmpty(), !c.refused);
    }
}

// The table must hold exactly three revisions. Each version number maps back to its own revision,
// and describe returns a reference to the same table entry, which is compared by address.
TEST(PlanRevision, EachRevisionHasItsNumberEditorAndSheets) {
    ASSERT_EQ(planRevisions().size(), 3U);
    for (const PlanRevisionDescription& d : planRevisions()) {
        EXPECT_EQ(revisionOfVersion(d.version), d.revision);
        EXPECT_EQ(&describe(d.revision), &d);
    }
    EXPECT_EQ(describe(PlanRevision::Form2024).continuationSheet, PlanSheet::Continuation2024);
    EXPECT_EQ(describe(PlanRevision::Form2026).editor, PlanEditorKind::Editor2026);
    // Version 0 maps to no revision. The message for an unknown version names the number that was
    // given and lists the three valid ones.
    EXPECT_EQ(revisionOfVersion(0), std::nullopt);
    EXPECT_EQ(unknownRevisionMessage(4),
              QStringLiteral(
                  "様式の版 4 の計画書入力画面はありません（2022年版は 1、2024年版は 2、2026年版は 3）"));
}

} // namespace
} // namespace tesmarin

// The rules need no window: a core application, no widgets.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

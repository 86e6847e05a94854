/*
 * Holds one table of tick rules per screen; each row names a source field, a moment, and the box
 * that moment ticks. `boxesToTick` first checks that the source holds a value, then collects every
 * row of the screen's table matching that source and moment. `storedPlanTicks` gives the box
 * states a screen sets after loading a stored plan. It mixes the Leaving rules of the 2022 first
 * sheet with direct checks of `StoredPlan` columns. `diseasesToUntick` keeps the three disease
 * boxes exclusive of one another.
 */
#include "plan/model/PlanTicks.h"

#include <algorithm>
#include <iterator>

namespace tesmarin {

namespace {

using enum PlanField;
using enum TickMoment;

// clang-format off
constexpr TickRule kFirst2022[] = {
    // Height and weight tick theirs when left (the BMI follows them).
    {Height, Leaving, HeightBox},            {Weight, Leaving, WeightBox},
    {GoalWeight, Leaving, WeightBox},        {Waist, Leaving, WaistBox},
    {GoalWaist, Leaving, WaistBox},          {Systolic, Leaving, BloodPressureBox},
    {Diastolic, Leaving, BloodPressureBox},  {GoalSystolic, Leaving, BloodPressureBox},
    {GoalDiastolic, Leaving, BloodPressureBox}, {OtherTest, Leaving, OtherTestBox},
    {Nutrition, Leaving, NutritionBox},
    {HoursAfterMeal, Leaving, GlucoseBox},   {HbA1c, Leaving, HbA1cBox},
    {GoalHbA1c, Leaving, HbA1cBox},          {TotalCholesterol, Leaving, TotalCholesterolBox},
    {Triglycerides, Leaving, TriglyceridesBox}, {HdlCholesterol, Leaving, HdlCholesterolBox},
    {LdlCholesterol, Leaving, LdlCholesterolBox}, {OtherBloodTest, Leaving, OtherBloodTestBox},
    // A glucose timing ticked ticks "血糖".
    {Fasting, Ticking, GlucoseBox},          {AnyTime, Ticking, GlucoseBox},
    {AfterMeal, Ticking, GlucoseBox},
};

// Some boxes here are themselves sources, e.g. Breakfast ticks MealTimes and MealTimes ticks
// DietBox. `boxesToTick` does one lookup only, so the chain goes on only if the screen asks again
// for the newly ticked box at the Ticking moment.
constexpr TickRule kSecond2022[] = {
    // Diet: every measure ticks the section; the meal times tick their heading.
    {DietAmount, Ticking, DietBox},          {DietFibre, Ticking, DietBox},
    {DietLessOil, Ticking, DietBox},         {Alcohol, Ticking, DietBox},
    {Snack, Ticking, DietBox},               {EatingWay, Ticking, DietBox},
    {MealTimes, Ticking, DietBox},           {LessSalt, Ticking, DietBox},
    {EatingOut, Ticking, DietBox},           {OtherDiet, Ticking, DietBox},
    {Breakfast, Ticking, MealTimes},         {Lunch, Ticking, MealTimes},
    {Dinner, Ticking, MealTimes},
    {AlcoholItem, Leaving, Alcohol},         {SnackItem, Leaving, Snack},
    {EatingWayChoice, Leaving, EatingWay},   {EatingWayText, Leaving, EatingWay},
    {EatingOutText, Leaving, EatingOut},     {OtherDietText, Leaving, OtherDiet},
    // Exercise.
    {ExercisePrescription, Ticking, ExerciseBox}, {DailyActivity, Ticking, ExerciseBox},
    {ExerciseCaution, Ticking, ExerciseBox},
    {ExerciseKindText, Leaving, ExercisePrescription}, {ExerciseTimeText, Leaving, ExercisePrescription},
    {ExercisePulse, Leaving, ExercisePrescription},    {DailyActivityText, Leaving, DailyActivity},
    {ExerciseCautionText, Leaving, ExerciseCaution},
    // Smoking.
    {NonSmoker, Ticking, SmokingBox},        {QuitSmokingBenefit, Ticking, SmokingBox},
    {QuitSmokingMethod, Ticking, SmokingBox},
    // Other lifestyle.
    {Work, Ticking, OtherLifestyleBox},      {Leisure, Ticking, OtherLifestyleBox},
    {Sleep, Ticking, OtherLifestyleBox},     {SleepQuantity, Ticking, OtherLifestyleBox},
    {WeightLoss, Ticking, OtherLifestyleBox}, {SleepQuality, Ticking, Sleep},
    {HomeSteps, Ticking, HomeMeasurement},   {HomeWeight, Ticking, HomeMeasurement},
    {HomeBloodPressure, Ticking, HomeMeasurement}, {HomeWaist, Ticking, HomeMeasurement},
    {OtherLifestyleText, Leaving, OtherLifestyle},
};

// One table serves the 2024 and 2026 editors. A source may have rows for two moments (GoalHbA1c on
// Typing and on Leaving), so its box ticks on either.
constexpr TickRule kEditor2024[] = {
    // Goals.
    {GoalSystolic, Leaving, BloodPressureBox}, {GoalDiastolic, Typing, BloodPressureBox},
    {GoalHbA1c, Typing, GoalHbA1cBox},       {GoalHbA1c, Leaving, GoalHbA1cBox},
    // Diet.
    {SnackKindOrAmount, Choosing, Snack},    {SnackItem, Typing, Snack},
    {EatingWayChoice, Choosing, EatingWay},  {EatingWayText, Typing, EatingWay},
    {EatingWayText, Leaving, EatingWay},     {EatingOutText, Typing, EatingOut},
    // Exercise: the prescription box carries the section box with it.
    {ExercisePrescription, Ticking, ExerciseBox},
    {ExerciseKindText, Typing, ExercisePrescription}, {ExerciseTimeText, Typing, ExercisePrescription},
    {ExercisePulse, Typing, ExercisePrescription},    {ExerciseIntensity, Choosing, ExercisePrescription},
    {DailyActivityText, Typing, DailyActivity},       {ExerciseCautionText, Typing, ExerciseCaution},
    // Tests.
    {HoursAfterMeal, Leaving, GlucoseBox},   {Fasting, Leaving, GlucoseBox},
    {AnyTime, Leaving, GlucoseBox},          {HbA1c, Typing, HbA1cBox},
    {HbA1c, Leaving, HbA1cBox},              {TotalCholesterol, Leaving, TotalCholesterolBox},
    {Triglycerides, Leaving, TriglyceridesBox}, {HdlCholesterol, Leaving, HdlCholesterolBox},
    {LdlCholesterol, Leaving, LdlCholesterolBox}, {OtherBloodTest, Leaving, OtherBloodTestBox},
    {OtherTest, Typing, OtherTestBox},       {OtherTest, Leaving, OtherTestBox},
    {Nutrition, Choosing, NutritionBox},     {Nutrition, Leaving, NutritionBox},
};
// clang-format on

} // namespace

std::span<const TickRule> tickRules(TickingScreen screen) {
    switch (screen) {
    case TickingScreen::First2022:
        return kFirst2022;
    case TickingScreen::Second2022:
        return kSecond2022;
    case TickingScreen::Editor2024:
        return kEditor2024;
    }
    // Reached only for a value outside the listed enumerators; the empty span makes every lookup
    // tick nothing.
    return {};
}

bool holdsValue(const PlanScreenValues& shown, PlanField field) {
    // A choice index of 0 or more counts as chosen; a negative index means no entry is chosen.
    return shown.filled(field) || shown.checked(field) || shown.choice(field) >= 0;
}

QList<PlanField> boxesToTick(TickingScreen screen, PlanField source, TickMoment moment,
                             const PlanScreenValues& shown) {
    QList<PlanField> boxes;
    // The value check comes before the table, so clearing a field ticks nothing and never unticks
    // its box.
    if (!holdsValue(shown, source))
        return boxes;
    for (const TickRule& rule : tickRules(screen)) {
        // Every matching row is kept, in table order. Example: Fasting with Ticking on First2022
        // gives [GlucoseBox]; with Leaving it gives none.
        if (rule.source == source && rule.moment == moment)
            boxes.append(rule.box);
    }
    return boxes;
}

namespace {

// A box ticked when the condition holds (never unticked).
void tickWhen(QList<ShownTick>& ticks, bool condition, PlanField box) {
    // A false condition appends nothing, leaving the box as the screen already has it.
    if (condition)
        ticks.append({box, true});
}

// One of the other-lifestyle measures is stored.
bool otherLifestyleStored(const StoredPlan& r) {
    const int measures[] = {r.SONOTA1,     r.SONOTA2,      r.SONOTA3_KBN,  r.SONOTA3_KBN2, r.SONOTA4,
                            r.SONOTA5_KBN, r.SONOTA5_KBN2, r.SONOTA5_KBN3, r.SONOTA5_KBN4};
    // Only a stored 1 counts; 0 and any other value do not.
    return std::any_of(std::begin(measures), std::end(measures), [](int value) { return value == 1; });
}

bool sleepStored(const StoredPlan& r) {
    return r.SONOTA3_KBN == 1 || r.SONOTA3_KBN2 == 1;
}

} // namespace

QList<ShownTick> storedPlanTicks(StoredPlanPart part, const StoredPlan& r, const PlanScreenValues& shown) {
    QList<ShownTick> ticks;
    switch (part) {
    case StoredPlanPart::First2022:
        // Every filled line ticks the box it ticks when it is left.
        for (const TickRule& rule : tickRules(TickingScreen::First2022)) {
            // Only the Leaving rules are reused here. The glucose-timing Ticking rules are
            // replaced by the column check below.
            if (rule.moment == Leaving)
                tickWhen(ticks, shown.filled(rule.source), rule.box);
        }
        // Any positive `EIYO` ticks the nutrition box, whatever the nutrition line shows.
        tickWhen(ticks, r.EIYO > 0, NutritionBox);
        // Any one of the three glucose timing columns stored as 1 ticks the glucose box.
        tickWhen(ticks, r.KUHUKU == 1 || r.ZUIJI == 1 || r.SYOKUGO == 1, GlucoseBox);
        break;
    case StoredPlanPart::Second2022:
        tickWhen(ticks, sleepStored(r), Sleep);
        tickWhen(ticks, shown.filled(OtherLifestyleText), OtherLifestyle);
        tickWhen(ticks, otherLifestyleStored(r), OtherLifestyleBox);
        // The yes/no pairs: "無" unless "有" is stored.
        ticks.append({r.TOKUTEI1 == 1 ? HealthCheckYes : HealthCheckNo, true});
        ticks.append({r.TOKUTEI2 == 1 ? HealthGuidanceYes : HealthGuidanceNo, true});
        ticks.append({r.DOUI == 1 ? ConsentYes : ConsentNo, true});
        break;
    case StoredPlanPart::FirstPage2024:
        // A lipid value ticks its box.
        for (const auto& [value, box] :
             {std::pair{TotalCholesterol, TotalCholesterolBox}, std::pair{Triglycerides, TriglyceridesBox},
              std::pair{HdlCholesterol, HdlCholesterolBox}, std::pair{LdlCholesterol, LdlCholesterolBox},
              std::pair{OtherBloodTest, OtherBloodTestBox}})
            tickWhen(ticks, shown.filled(value), box);
        break;
    case StoredPlanPart::SecondPage2024:
        // Any of the three smoking columns stored as 1 ticks the smoking section.
        tickWhen(ticks, r.TABAKO1 == 1 || r.TABAKO2 == 1 || r.TABAKO3 == 1, SmokingBox);
        tickWhen(ticks, sleepStored(r), Sleep);
        tickWhen(ticks, otherLifestyleStored(r), OtherLifestyleBox);
        // Blood glucose and HbA1c follow their values.
        ticks.append({GlucoseBox, shown.checked(Fasting) || shown.checked(AnyTime) ||
                                      shown.checked(AfterMeal) || shown.filled(HoursAfterMeal) ||
                                      shown.filled(Glucose)});
        ticks.append({HbA1cBox, shown.filled(HbA1c)});
        break;
    }
    return ticks;
}

QList<PlanField> diseasesToUntick(PlanField ticked) {
    QList<PlanField> others;
    const PlanField diseases[] = {Diabetes, Hypertension, Dyslipidaemia};
    // A field other than the three diseases gives an empty list.
    if (std::find(std::begin(diseases), std::end(diseases), ticked) == std::end(diseases))
        return others;
    // Example: ticking Hypertension gives [Diabetes, Dyslipidaemia], in the order of `diseases`.
    for (PlanField disease : diseases) {
        if (disease != ticked)
            others.append(disease);
    }
    return others;
}

} // namespace tesmarin

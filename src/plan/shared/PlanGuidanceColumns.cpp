/*
 * Declares the rows of the four guidance sections once, each tagged with the editors that show it,
 * and derives each editor's column list by filtering those rows. controlsOf drops the rows that
 * belong only to the other editor. GuidanceSection runs that filter for both editors when it is
 * built. Each section function keeps one function-local static GuidanceSection, built on its first
 * call, and hands out the list of the editor asked for. guidanceSections returns the four sections
 * in display order.
 */
#include "plan/shared/PlanGuidanceColumns.h"

#include <vector>

namespace tesmarin {

namespace {

// Which editors show a field of a guidance section.
enum class ShownOn { Both, Only2022, Only2024 };
using enum ShownOn;

// A field of a guidance section, its column and the editors that show it.
struct GuidanceColumn {
    // The stored column as the shared tables describe it: field, member of StoredPlan and kind.
    FieldColumn column;
    // Filter tag read only by controlsOf; it never reaches the column lists.
    ShownOn shownOn;
};

// text, check, choice and number pair a column helper with the editor tag, which lets the tables
// below be constexpr arrays.
constexpr GuidanceColumn text(PlanField field, QString StoredPlan::*column, ShownOn on) {
    return {textColumn(field, column), on};
}
constexpr GuidanceColumn check(PlanField field, int StoredPlan::*column, ShownOn on) {
    return {checkColumn(field, column), on};
}
constexpr GuidanceColumn choice(PlanField field, int StoredPlan::*column, ShownOn on) {
    return {choiceColumn(field, column), on};
}
constexpr GuidanceColumn number(PlanField field, int StoredPlan::*column, ShownOn on) {
    return {numberColumn(field, column), on};
}

// clang-format off
// The rows: field, column, the editors that show it
constexpr GuidanceColumn kDiet[] = {
    check(PlanField::DietBox, &StoredPlan::CB27, Only2024),
    check(PlanField::DietNoGuidance, &StoredPlan::CB65, Only2024),
    check(PlanField::DietAmount, &StoredPlan::SHOKUJI1, Both),
    check(PlanField::DietFibre, &StoredPlan::SHOKUJI2, Both),
    check(PlanField::DietLessOil, &StoredPlan::SHOKUJI3, Both),
    check(PlanField::Alcohol, &StoredPlan::SHOKUJI4, Both),
    check(PlanField::AlcoholLess, &StoredPlan::SHOKUJI4_KBN_3, Only2024),
    choice(PlanField::AlcoholKindOrAmount, &StoredPlan::SHOKUJI4_KBN, Both),
    text(PlanField::AlcoholItem, &StoredPlan::SHOKUJI4_KOMOKU, Both),
    number(PlanField::AlcoholTimesAWeek, &StoredPlan::SHOKUJI4_KIS, Both),
    check(PlanField::Snack, &StoredPlan::CB32, Only2024),
    check(PlanField::SnackLess, &StoredPlan::SHOKUJI5_KBN_3, Only2024),
    choice(PlanField::SnackKindOrAmount, &StoredPlan::SHOKUJI5_KBN, Both),
    text(PlanField::SnackItem, &StoredPlan::SHOKUJI5_KOMOKU, Both),
    number(PlanField::SnackTimesAWeek, &StoredPlan::SHOKUJI5_KIS, Both),
    check(PlanField::EatingWay, &StoredPlan::CB33, Only2024),
    choice(PlanField::EatingWayChoice, &StoredPlan::SHOKUJI6, Both),
    text(PlanField::EatingWayText, &StoredPlan::SHOKUJI6_ETC, Both),
    check(PlanField::MealTimes, &StoredPlan::SHOKUJI7, Only2024),
    check(PlanField::Breakfast, &StoredPlan::SHOKUJI7_ASA, Both),
    check(PlanField::Lunch, &StoredPlan::SHOKUJI7_HIRU, Both),
    check(PlanField::Dinner, &StoredPlan::SHOKUJI7_YU, Both),
    check(PlanField::LessSalt, &StoredPlan::SHOKUJI8, Both),
    check(PlanField::EatingOut, &StoredPlan::CB36, Only2024),
    text(PlanField::EatingOutText, &StoredPlan::SHOKUJI9_NAIYO, Both),
    check(PlanField::OtherDiet, &StoredPlan::SHOKUJI10, Both),
    text(PlanField::OtherDietText, &StoredPlan::SHOKUJI10_ETC, Both),
    text(PlanField::DietStaff, &StoredPlan::TANTO_NM, Only2022),
};

// The typed wordings of the kind and time lists of the 2024/2026 editor
// (UNDO1_*_NAIYO2) are not here: its record builder writes them.
constexpr GuidanceColumn kExercise[] = {
    check(PlanField::ExerciseBox, &StoredPlan::CB41, Only2024),
    check(PlanField::ExerciseNoGuidance, &StoredPlan::CB66, Only2024),
    check(PlanField::ExercisePrescription, &StoredPlan::CB42, Only2024),
    choice(PlanField::ExerciseKind, &StoredPlan::UNDO1_KND, Both),
    text(PlanField::ExerciseKindText, &StoredPlan::UNDO1_KND_NAIYO, Both),
    choice(PlanField::ExerciseTime, &StoredPlan::UNDO1_TIME, Both),
    text(PlanField::ExerciseTimeText, &StoredPlan::UNDO1_TIME_NAIYO, Both),
    choice(PlanField::ExerciseFrequency, &StoredPlan::UNDO1_HIND, Both),
    text(PlanField::ExerciseDays, &StoredPlan::UNDO1_HIND_NAIYO, Both),
    choice(PlanField::ExerciseIntensity, &StoredPlan::UNDO1_KYOD, Both),
    text(PlanField::ExercisePulse, &StoredPlan::UNDO1_KYOD_HAKU, Both),
    text(PlanField::ExerciseIntensityText, &StoredPlan::UNDO1_KYOD_NAIYO, Both),
    check(PlanField::DailyActivity, &StoredPlan::CB43, Only2024),
    text(PlanField::DailyActivityText, &StoredPlan::UNDO2_ZOKA_NAIYO, Both),
    check(PlanField::ExerciseCaution, &StoredPlan::CB44, Only2024),
    text(PlanField::ExerciseCautionText, &StoredPlan::UNDO3_NAIYO, Both),
    text(PlanField::ExerciseStaff, &StoredPlan::TANTO_NM2, Only2022),
};

// Example for controlsOf: for Form2022 this table gives NonSmoker, QuitSmokingBenefit,
// QuitSmokingMethod and SmokingStaff. For Form2024 it gives SmokingBox and the same three middle
// rows.
constexpr GuidanceColumn kSmoking[] = {
    check(PlanField::SmokingBox, &StoredPlan::CB45, Only2024),
    check(PlanField::NonSmoker, &StoredPlan::TABAKO1, Both),
    check(PlanField::QuitSmokingBenefit, &StoredPlan::TABAKO2, Both),
    check(PlanField::QuitSmokingMethod, &StoredPlan::TABAKO3, Both),
    text(PlanField::SmokingStaff, &StoredPlan::TANTO_NM3, Only2022),
};

// "睡眠の確保" has no column: it comes back from its two parts.
constexpr GuidanceColumn kOtherLifestyle[] = {
    check(PlanField::OtherLifestyleBox, &StoredPlan::CB49, Only2024),
    check(PlanField::Work, &StoredPlan::SONOTA1, Both),
    check(PlanField::Leisure, &StoredPlan::SONOTA2, Both),
    check(PlanField::SleepQuality, &StoredPlan::SONOTA3_KBN, Both),
    check(PlanField::SleepQuantity, &StoredPlan::SONOTA3_KBN2, Both),
    check(PlanField::WeightLoss, &StoredPlan::SONOTA4, Both),
    check(PlanField::HomeMeasurement, &StoredPlan::KATEI, Only2024),
    check(PlanField::HomeSteps, &StoredPlan::SONOTA5_KBN, Both),
    check(PlanField::HomeWeight, &StoredPlan::SONOTA5_KBN2, Both),
    check(PlanField::HomeBloodPressure, &StoredPlan::SONOTA5_KBN3, Both),
    check(PlanField::HomeWaist, &StoredPlan::SONOTA5_KBN4, Both),
    check(PlanField::OtherLifestyle, &StoredPlan::CB61, Only2024),
    text(PlanField::OtherLifestyleText, &StoredPlan::SONOTA6_NAIYO, Both),
    text(PlanField::OtherLifestyleStaff, &StoredPlan::TANTO_NM4, Only2022),
};
// clang-format on

// The rows of one editor, in table order.
std::vector<FieldColumn> controlsOf(std::span<const GuidanceColumn> rows, GuidanceForm form) {
    // The table order is kept, so each editor lists its controls in the order the rows are
    // declared.
    std::vector<FieldColumn> columns;
    for (const GuidanceColumn& row : rows) {
        // Only rows tagged for the other editor are dropped, so Both rows go to both lists. For
        // Form2022 the Only2024 rows go, and for Form2024 the Only2022 rows go.
        const ShownOn elsewhere = form == GuidanceForm::Form2022 ? ShownOn::Only2024 : ShownOn::Only2022;
        if (row.shownOn != elsewhere)
            columns.push_back(row.column);
    }
    return columns;
}

// A section of both editors, built once.
struct GuidanceSection {
    // Both lists are built here, so later calls to of() only choose between them.
    explicit GuidanceSection(std::span<const GuidanceColumn> rows)
        : form2022(controlsOf(rows, GuidanceForm::Form2022)),
          form2024(controlsOf(rows, GuidanceForm::Form2024)) {}
    PlanSection of(GuidanceForm form) const { return form == GuidanceForm::Form2022 ? form2022 : form2024; }
    std::vector<FieldColumn> form2022;
    std::vector<FieldColumn> form2024;
};

} // namespace

PlanSection dietColumns(GuidanceForm form) {
    // A function-local static is initialised once, on the first call, and C++ makes that
    // initialisation thread-safe. Later calls reuse the same lists.
    static const GuidanceSection section(kDiet);
    return section.of(form);
}

PlanSection exerciseColumns(GuidanceForm form) {
    static const GuidanceSection section(kExercise);
    return section.of(form);
}

PlanSection smokingColumns(GuidanceForm form) {
    static const GuidanceSection section(kSmoking);
    return section.of(form);
}

PlanSection otherLifestyleColumns(GuidanceForm form) {
    static const GuidanceSection section(kOtherLifestyle);
    return section.of(form);
}

// The order diet, exercise, smoking, other lifestyle is the order everyFieldColumn appends them
// in.
std::array<PlanSection, 4> guidanceSections(GuidanceForm form) {
    return {dietColumns(form), exerciseColumns(form), smokingColumns(form), otherLifestyleColumns(form)};
}

} // namespace tesmarin

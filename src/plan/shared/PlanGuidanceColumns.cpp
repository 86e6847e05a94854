#include "plan/shared/PlanGuidanceColumns.h"

#include <vector>

namespace tesmarin {

namespace {

// Which editors show a field of a guidance section.
enum class ShownOn { Both, Only2022, Only2024 };
using enum ShownOn;

// A field of a guidance section, its column and the editors that show it.
struct GuidanceColumn {
    FieldColumn column;
    ShownOn shownOn;
};

constexpr GuidanceColumn text(PlanField field, QString TTESMARIN::*column, ShownOn on) {
    return {textColumn(field, column), on};
}
constexpr GuidanceColumn check(PlanField field, int TTESMARIN::*column, ShownOn on) {
    return {checkColumn(field, column), on};
}
constexpr GuidanceColumn choice(PlanField field, int TTESMARIN::*column, ShownOn on) {
    return {choiceColumn(field, column), on};
}
constexpr GuidanceColumn number(PlanField field, int TTESMARIN::*column, ShownOn on) {
    return {numberColumn(field, column), on};
}

// clang-format off
// The rows: field, column, the editors that show it
constexpr GuidanceColumn kDiet[] = {
    check(PlanField::DietBox, &TTESMARIN::CB27, Only2024),
    check(PlanField::DietNoGuidance, &TTESMARIN::CB65, Only2024),
    check(PlanField::DietAmount, &TTESMARIN::SHOKUJI1, Both),
    check(PlanField::DietFibre, &TTESMARIN::SHOKUJI2, Both),
    check(PlanField::DietLessOil, &TTESMARIN::SHOKUJI3, Both),
    check(PlanField::Alcohol, &TTESMARIN::SHOKUJI4, Both),
    check(PlanField::AlcoholLess, &TTESMARIN::SHOKUJI4_KBN_3, Only2024),
    choice(PlanField::AlcoholKindOrAmount, &TTESMARIN::SHOKUJI4_KBN, Both),
    text(PlanField::AlcoholItem, &TTESMARIN::SHOKUJI4_KOMOKU, Both),
    number(PlanField::AlcoholTimesAWeek, &TTESMARIN::SHOKUJI4_KIS, Both),
    check(PlanField::Snack, &TTESMARIN::CB32, Only2024),
    check(PlanField::SnackLess, &TTESMARIN::SHOKUJI5_KBN_3, Only2024),
    choice(PlanField::SnackKindOrAmount, &TTESMARIN::SHOKUJI5_KBN, Both),
    text(PlanField::SnackItem, &TTESMARIN::SHOKUJI5_KOMOKU, Both),
    number(PlanField::SnackTimesAWeek, &TTESMARIN::SHOKUJI5_KIS, Both),
    check(PlanField::EatingWay, &TTESMARIN::CB33, Only2024),
    choice(PlanField::EatingWayChoice, &TTESMARIN::SHOKUJI6, Both),
    text(PlanField::EatingWayText, &TTESMARIN::SHOKUJI6_ETC, Both),
    check(PlanField::MealTimes, &TTESMARIN::SHOKUJI7, Only2024),
    check(PlanField::Breakfast, &TTESMARIN::SHOKUJI7_ASA, Both),
    check(PlanField::Lunch, &TTESMARIN::SHOKUJI7_HIRU, Both),
    check(PlanField::Dinner, &TTESMARIN::SHOKUJI7_YU, Both),
    check(PlanField::LessSalt, &TTESMARIN::SHOKUJI8, Both),
    check(PlanField::EatingOut, &TTESMARIN::CB36, Only2024),
    text(PlanField::EatingOutText, &TTESMARIN::SHOKUJI9_NAIYO, Both),
    check(PlanField::OtherDiet, &TTESMARIN::SHOKUJI10, Both),
    text(PlanField::OtherDietText, &TTESMARIN::SHOKUJI10_ETC, Both),
    text(PlanField::DietStaff, &TTESMARIN::TANTO_NM, Only2022),
};

// The typed wordings of the kind and time lists of the 2024/2026 editor
// (UNDO1_*_NAIYO2) are not here: its record builder writes them.
constexpr GuidanceColumn kExercise[] = {
    check(PlanField::ExerciseBox, &TTESMARIN::CB41, Only2024),
    check(PlanField::ExerciseNoGuidance, &TTESMARIN::CB66, Only2024),
    check(PlanField::ExercisePrescription, &TTESMARIN::CB42, Only2024),
    choice(PlanField::ExerciseKind, &TTESMARIN::UNDO1_KND, Both),
    text(PlanField::ExerciseKindText, &TTESMARIN::UNDO1_KND_NAIYO, Both),
    choice(PlanField::ExerciseTime, &TTESMARIN::UNDO1_TIME, Both),
    text(PlanField::ExerciseTimeText, &TTESMARIN::UNDO1_TIME_NAIYO, Both),
    choice(PlanField::ExerciseFrequency, &TTESMARIN::UNDO1_HIND, Both),
    text(PlanField::ExerciseDays, &TTESMARIN::UNDO1_HIND_NAIYO, Both),
    choice(PlanField::ExerciseIntensity, &TTESMARIN::UNDO1_KYOD, Both),
    text(PlanField::ExercisePulse, &TTESMARIN::UNDO1_KYOD_HAKU, Both),
    text(PlanField::ExerciseIntensityText, &TTESMARIN::UNDO1_KYOD_NAIYO, Both),
    check(PlanField::DailyActivity, &TTESMARIN::CB43, Only2024),
    text(PlanField::DailyActivityText, &TTESMARIN::UNDO2_ZOKA_NAIYO, Both),
    check(PlanField::ExerciseCaution, &TTESMARIN::CB44, Only2024),
    text(PlanField::ExerciseCautionText, &TTESMARIN::UNDO3_NAIYO, Both),
    text(PlanField::ExerciseStaff, &TTESMARIN::TANTO_NM2, Only2022),
};

constexpr GuidanceColumn kSmoking[] = {
    check(PlanField::SmokingBox, &TTESMARIN::CB45, Only2024),
    check(PlanField::NonSmoker, &TTESMARIN::TABAKO1, Both),
    check(PlanField::QuitSmokingBenefit, &TTESMARIN::TABAKO2, Both),
    check(PlanField::QuitSmokingMethod, &TTESMARIN::TABAKO3, Both),
    text(PlanField::SmokingStaff, &TTESMARIN::TANTO_NM3, Only2022),
};

// "睡眠の確保" has no column: it comes back from its two parts.
constexpr GuidanceColumn kOtherLifestyle[] = {
    check(PlanField::OtherLifestyleBox, &TTESMARIN::CB49, Only2024),
    check(PlanField::Work, &TTESMARIN::SONOTA1, Both),
    check(PlanField::Leisure, &TTESMARIN::SONOTA2, Both),
    check(PlanField::SleepQuality, &TTESMARIN::SONOTA3_KBN, Both),
    check(PlanField::SleepQuantity, &TTESMARIN::SONOTA3_KBN2, Both),
    check(PlanField::WeightLoss, &TTESMARIN::SONOTA4, Both),
    check(PlanField::HomeMeasurement, &TTESMARIN::KATEI, Only2024),
    check(PlanField::HomeSteps, &TTESMARIN::SONOTA5_KBN, Both),
    check(PlanField::HomeWeight, &TTESMARIN::SONOTA5_KBN2, Both),
    check(PlanField::HomeBloodPressure, &TTESMARIN::SONOTA5_KBN3, Both),
    check(PlanField::HomeWaist, &TTESMARIN::SONOTA5_KBN4, Both),
    check(PlanField::OtherLifestyle, &TTESMARIN::CB61, Only2024),
    text(PlanField::OtherLifestyleText, &TTESMARIN::SONOTA6_NAIYO, Both),
    text(PlanField::OtherLifestyleStaff, &TTESMARIN::TANTO_NM4, Only2022),
};
// clang-format on

// The rows of one editor, in table order.
std::vector<FieldColumn> controlsOf(std::span<const GuidanceColumn> rows, GuidanceForm form) {
    std::vector<FieldColumn> columns;
    for (const GuidanceColumn& row : rows) {
        const ShownOn elsewhere = form == GuidanceForm::Form2022 ? ShownOn::Only2024 : ShownOn::Only2022;
        if (row.shownOn != elsewhere)
            columns.push_back(row.column);
    }
    return columns;
}

// A section of both editors, built once.
struct GuidanceSection {
    explicit GuidanceSection(std::span<const GuidanceColumn> rows)
        : form2022(controlsOf(rows, GuidanceForm::Form2022)),
          form2024(controlsOf(rows, GuidanceForm::Form2024)) {}
    PlanSection of(GuidanceForm form) const { return form == GuidanceForm::Form2022 ? form2022 : form2024; }
    std::vector<FieldColumn> form2022;
    std::vector<FieldColumn> form2024;
};

} // namespace

PlanSection dietColumns(GuidanceForm form) {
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

std::array<PlanSection, 4> guidanceSections(GuidanceForm form) {
    return {dietColumns(form), exerciseColumns(form), smokingColumns(form), otherLifestyleColumns(form)};
}

} // namespace tesmarin

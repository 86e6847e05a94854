#pragma once

// The fields of the plan form: one identifier per thing a plan editor shows
// and a person fills in, named by what it holds. The editors bind each
// control to its field once, where the layout makes it; the column tables,
// the rules, the checks before saving and the tests address fields, never
// controls. Which stored column a field fills is declared in the column
// tables (PlanColumns, PlanGuidanceColumns and the forms' own tables).
//
// A field's name is also its control's object name, which screenshots and
// the accessibility tools show, and the name of the objects of the printed
// sheets that show the field: the sheet templates' generator
// (src/print/templates/make_templates.py) reads this list.

#include <QString>
#include <QStringView>
#include <optional>

namespace tesmarin {

// clang-format off
#define TESMARIN_PLAN_FIELDS(X) \
    /* The patient panel. */ \
    X(ChartNumber) X(PatientName) X(Sex) X(BirthEra) X(BirthYear) X(BirthMonth) X(BirthDay) \
    /* The creation date as shown ("令和 8年 4月 1日") and as stored (yyyymmdd). */ \
    X(CreationDate) X(CreationDateStored) \
    /* The main disease. */ \
    X(Diabetes) X(Hypertension) X(Dyslipidaemia) \
    /* Measured values and goals. */ \
    X(HeightBox) X(Height) X(WeightBox) X(Weight) X(GoalWeight) X(BmiBox) X(GoalBmi) \
    X(WaistBox) X(Waist) X(GoalWaist) X(BloodPressureBox) X(Systolic) X(Diastolic) \
    X(GoalSystolic) X(GoalDiastolic) X(GoalHbA1cBox) X(GoalHbA1c) \
    /* Other tests: nutrition, exercise ECG, another test. */ \
    X(NutritionBox) X(Nutrition) X(ExerciseEcg) X(OtherTestBox) X(OtherTest) \
    /* Blood tests. */ \
    X(BloodDrawMonth) X(BloodDrawDay) X(GlucoseBox) X(Fasting) X(AnyTime) X(AfterMeal) \
    X(HoursAfterMeal) X(Glucose) X(HbA1cBox) X(HbA1c) X(TotalCholesterolBox) X(TotalCholesterol) \
    X(TriglyceridesBox) X(Triglycerides) X(HdlCholesterolBox) X(HdlCholesterol) \
    X(LdlCholesterolBox) X(LdlCholesterol) X(OtherBloodTestBox) X(OtherBloodTest) \
    /* The interview of the 2022 form. */ \
    X(InterviewDiet) X(InterviewExercise) X(InterviewSmoking) X(InterviewDental) X(InterviewOtherLife) \
    /* The goal texts. */ \
    X(GoalStatus) X(AchievementGoal) X(ActionGoal) X(PrintTextSize) \
    /* Diet. */ \
    X(DietBox) X(DietNoGuidance) X(DietAmount) X(DietFibre) X(DietLessOil) X(LessSalt) \
    X(Alcohol) X(AlcoholLess) X(AlcoholKindOrAmount) X(AlcoholItem) X(AlcoholTimesAWeek) \
    X(Snack) X(SnackLess) X(SnackKindOrAmount) X(SnackItem) X(SnackTimesAWeek) \
    X(EatingWay) X(EatingWayChoice) X(EatingWayText) X(MealTimes) X(Breakfast) X(Lunch) X(Dinner) \
    X(EatingOut) X(EatingOutText) X(OtherDiet) X(OtherDietText) X(DietStaff) X(DietStaffList) \
    /* Exercise. */ \
    X(ExerciseBox) X(ExerciseNoGuidance) X(ExercisePrescription) X(ExerciseKind) X(ExerciseKindText) \
    X(ExerciseTime) X(ExerciseTimeText) X(ExerciseFrequency) X(ExerciseDays) X(ExerciseIntensity) \
    X(ExercisePulse) X(ExerciseIntensityText) X(DailyActivity) X(DailyActivityText) \
    X(ExerciseCaution) X(ExerciseCautionText) X(ExerciseStaff) X(ExerciseStaffList) \
    /* Smoking. */ \
    X(SmokingBox) X(NonSmoker) X(QuitSmokingBenefit) X(QuitSmokingMethod) X(SmokingStaff) \
    X(SmokingStaffList) \
    /* Other lifestyle. */ \
    X(OtherLifestyleBox) X(Work) X(Leisure) X(Sleep) X(SleepQuality) X(SleepQuantity) X(WeightLoss) \
    X(HomeMeasurement) X(HomeSteps) X(HomeWeight) X(HomeBloodPressure) X(HomeWaist) \
    X(OtherLifestyle) X(OtherLifestyleText) X(OtherLifestyleStaff) X(OtherLifestyleStaffList) \
    /* Medication, notes and the yes/no questions of the 2022 form. */ \
    X(NoPrescription) X(MedicineExplained) X(MedicationStaff) X(MedicationStaffList) X(Problems) \
    X(OtherFacilities) X(HealthCheckYes) X(HealthCheckNo) X(HealthGuidanceYes) X(HealthGuidanceNo) \
    X(ConsentYes) X(ConsentNo) \
    /* Doctors, the confirmation of the 2024 form and the print choices. */ \
    X(Doctor) X(DoctorList) X(SecondDoctor) X(SecondDoctorList) X(ExplanationConfirmed) \
    X(PdfOutput) X(ChoosePrinter) \
    /* Carried, not shown: the chart number as stored and the age typed in the age dialog. */ \
    X(StoredChartNumber) X(TypedAge)
// clang-format on

enum class PlanField {
#define TESMARIN_PLAN_FIELD_ENUM(name) name,
    TESMARIN_PLAN_FIELDS(TESMARIN_PLAN_FIELD_ENUM)
#undef TESMARIN_PLAN_FIELD_ENUM
};

// How many fields there are; the fields are 0 .. planFieldCount - 1.
#define TESMARIN_PLAN_FIELD_ONE(name) +1
inline constexpr int planFieldCount = 0 TESMARIN_PLAN_FIELDS(TESMARIN_PLAN_FIELD_ONE);
#undef TESMARIN_PLAN_FIELD_ONE

// The field's name ("Height"), also its control's object name and the name
// of the sheet objects that show it.
QString planFieldName(PlanField field);
// The field of a name ("Height"); none for a name no field has.
std::optional<PlanField> planFieldNamed(QStringView name);

} // namespace tesmarin

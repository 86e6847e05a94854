#include "plan/form2024/PlanRecordBuilder.h"

#include "plan/form2022/Plan2022Record.h"
#include "plan/shared/PlanGuidanceColumns.h"

namespace tesmarin {

namespace {

constexpr FieldColumn kGoals[] = {
    checkColumn(PlanField::WeightBox, &StoredPlan::CB5),
    checkColumn(PlanField::BmiBox, &StoredPlan::CB6),
    checkColumn(PlanField::BloodPressureBox, &StoredPlan::CB9),
    checkColumn(PlanField::GoalHbA1cBox, &StoredPlan::CB16),
    textColumn(PlanField::GoalBmi, &StoredPlan::BMI),
    memoColumn(PlanField::GoalStatus, &StoredPlan::JYOKYO),
    memoColumn(PlanField::AchievementGoal, &StoredPlan::TASSEI),
    memoColumn(PlanField::ActionGoal, &StoredPlan::KODO),
};

constexpr FieldColumn kTestFlags[] = {
    checkColumn(PlanField::NutritionBox, &StoredPlan::CB8),
    checkColumn(PlanField::OtherTestBox, &StoredPlan::CB11),
    checkColumn(PlanField::GlucoseBox, &StoredPlan::CB12),
    checkColumn(PlanField::HbA1cBox, &StoredPlan::CB62),
    checkColumn(PlanField::TotalCholesterolBox, &StoredPlan::SOKORE_2),
    checkColumn(PlanField::TriglyceridesBox, &StoredPlan::CHUSEI_2),
    checkColumn(PlanField::HdlCholesterolBox, &StoredPlan::HDL_2),
    checkColumn(PlanField::LdlCholesterolBox, &StoredPlan::LDL_2),
    checkColumn(PlanField::OtherBloodTestBox, &StoredPlan::ETC2_2),
    checkColumn(PlanField::ExplanationConfirmed, &StoredPlan::CB70),
};

// The guidance sections this editor writes, and the heading boxes of the
// tests.
std::array<PlanSection, 5> guidanceAndTestFlags() {
    const std::array<PlanSection, 4> guidance = guidanceSections(GuidanceForm::Form2024);
    return {guidance[0], guidance[1], guidance[2], guidance[3], kTestFlags};
}

// The typed list text of the exercise kind and time: kept when it is not the
// list's own wording, so a typed "水泳" survives while a chosen
// "ウォーキング" is stored by its position alone.
QString typedListText(const PlanScreenValues& values, PlanField list, const QString& ownWording) {
    const QString typed = values.trimmed(list);
    return typed == ownWording ? QString() : typed;
}

} // namespace

PlanSection goalColumns2024() {
    return kGoals;
}
PlanSection testFlagColumns2024() {
    return kTestFlags;
}

void Plan2_ClearData(StoredPlan& r) {
    for (PlanSection section : guidanceAndTestFlags())
        clearColumns(section, r);
    clearColumns(nutritionColumns(), r);
    // Columns no control of this editor holds: derived on save, or kept
    // only by older revisions of the form.
    r.SHOKUJI5 = r.SHOKUJI9 = r.SONOTA3 = r.UNDO2_ZOKA = 0;
    r.UNDO1_KND_NAIYO2.clear();
    r.UNDO1_TIME_NAIYO2.clear();
    Plan2022_ClearSheet2(r);
}

void Plan2_SaveData(const PlanScreenValues& v, StoredPlan& r) {
    Plan2_ClearData(r);
    for (PlanSection section : guidanceAndTestFlags())
        writeColumns(section, v, r);
    writeColumns(nutritionColumns(), v, r);
    r.SHOKUJI5 = (v.choice(PlanField::SnackKindOrAmount) >= 0 || v.filled(PlanField::SnackItem) ||
                  v.filled(PlanField::SnackTimesAWeek))
                     ? 1
                     : 0;
    r.UNDO1_KND_NAIYO2 = typedListText(v, PlanField::ExerciseKind, QStringLiteral("ウォーキング"));
    r.UNDO1_TIME_NAIYO2 = typedListText(v, PlanField::ExerciseTime, QStringLiteral("３０分以上"));
    r.UNDO2_ZOKA = v.filled(PlanField::DailyActivityText) ? 1 : 0;
}

void SaveData(const PlanScreenValues& v, StoredPlan& r) {
    writeCommonColumns(v, r);
    writeColumns(kGoals, v, r);
    r.PATIENT_NO = v.trimmed(PlanField::StoredChartNumber);
    r.PDATE = v.filled(PlanField::CreationDate) ? r.KDATE : QString();
    r.AGE = wholeNumberOrZero(v.text(PlanField::TypedAge));
    // Particulars the panel does not show are not kept with the plan.
    r.PATIENT_KN.clear();
    r.POST_CD.clear();
    r.ADDRESS.clear();
    r.TEL1.clear();
    r.TEL2.clear();
    // This revision has no staff names and no second doctor.
    r.DR_NM2.clear();
    r.TANTO_NM.clear();
    r.TANTO_NM2.clear();
    r.TANTO_NM3.clear();
    r.TANTO_NM4.clear();
    r.TANTO_NM5.clear();
    // Other tests: one text, printed from KNS_ETC and kept in ETC too.
    r.KNS_ETC = r.ETC;
}

QString resolveDoctorName(const QString& textBox, const QString& listText, int listCount) {
    const QString name = textBox.trimmed();
    if (!name.isEmpty() || listCount <= 0)
        return name;
    return listText.trimmed();
}

} // namespace tesmarin

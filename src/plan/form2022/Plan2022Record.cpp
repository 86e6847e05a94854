/*
 * Turns the values shown on the two 2022 plan sheets into StoredPlan columns and stores the plan.
 * Column tables pair a screen field with a record member, and writeColumns and clearColumns walk
 * them. Sheet 2 first clears its columns, so a field emptied on screen does not keep an old value.
 * It then writes them and derives summary flags from the result. savePlan2022 stamps the time,
 * hands the record to saveNumberedPlan and turns an uncommitted write into a failed Result.
 */
#include "plan/form2022/Plan2022Record.h"

#include "core/Clock.h"
#include "core/DateHelpers.h"
#include "db/ClinicStores.h"
#include "db/NumberedRows.h"
#include "plan/shared/PlanGuidanceColumns.h"

namespace tesmarin {

namespace {

// This table is used for writing in Plan2022_SaveSheet1 and, through goalTextColumns2022, for
// showing, so both sides use the same members.
constexpr FieldColumn kGoalTexts[] = {
    memoColumn(PlanField::AchievementGoal, &StoredPlan::TASSEI),
    memoColumn(PlanField::ActionGoal, &StoredPlan::KODO),
};

// Medication, problems, use of other facilities and the second doctor; the
// yes/no pairs of health checks and consent are stored by yesNoFlag.
constexpr FieldColumn kMedicationAndNotes[] = {
    checkColumn(PlanField::NoPrescription, &StoredPlan::HUKUYAKU),
    checkColumn(PlanField::MedicineExplained, &StoredPlan::HUKUYAKU2),
    textColumn(PlanField::MedicationStaff, &StoredPlan::TANTO_NM5),
    textColumn(PlanField::Problems, &StoredPlan::MONDAITEN),
    textColumn(PlanField::OtherFacilities, &StoredPlan::RIYOJYOKYO),
    textColumn(PlanField::SecondDoctor, &StoredPlan::DR_NM2),
};

} // namespace

PlanSection goalTextColumns2022() {
    return kGoalTexts;
}

std::array<PlanSection, 5> secondSheetSections2022() {
    const std::array<PlanSection, 4> guidance = guidanceSections(GuidanceForm::Form2022);
    // Medication and notes always come fifth, after the four guidance sections of the 2022 form.
    return {guidance[0], guidance[1], guidance[2], guidance[3], kMedicationAndNotes};
}

void Plan2022_SaveSheet1(const PlanScreenValues& v, const QString& patientNo, StoredPlan& r) {
    writeCommonColumns(v, r);
    writeColumns(nutritionColumns(), v, r);
    writeColumns(kGoalTexts, v, r);
    r.PATIENT_NO = patientNo;
}

void Plan2022_ClearSheet2(StoredPlan& r) {
    for (PlanSection section : secondSheetSections2022())
        clearColumns(section, r);
    // The columns the sheet derives from its boxes.
    r.SHOKUJI5 = r.SHOKUJI7 = r.UNDO2_ZOKA = 0;
    r.TOKUTEI1 = r.TOKUTEI2 = r.DOUI = 0;
}

void Plan2022_SaveSheet2(const PlanScreenValues& v, StoredPlan& r) {
    Plan2022_ClearSheet2(r);
    for (PlanSection section : secondSheetSections2022())
        writeColumns(section, v, r);
    // The snack flag is 1 when a kind or amount is chosen (index 0 or more), or when the item or
    // the weekly count is filled.
    r.SHOKUJI5 = (v.choice(PlanField::SnackKindOrAmount) >= 0 || v.filled(PlanField::SnackItem) ||
                  v.filled(PlanField::SnackTimesAWeek))
                     ? 1
                     : 0;
    // This reads the meal members just written by the loop, so it must follow it. For example,
    // only SHOKUJI7_HIRU at 1 still gives 1.
    r.SHOKUJI7 = (r.SHOKUJI7_ASA == 1 || r.SHOKUJI7_HIRU == 1 || r.SHOKUJI7_YU == 1) ? 1 : 0;
    r.UNDO2_ZOKA = v.filled(PlanField::DailyActivityText) ? 1 : 0;
    r.TOKUTEI1 = yesNoFlag(v.checked(PlanField::HealthCheckYes), v.checked(PlanField::HealthCheckNo));
    r.TOKUTEI2 = yesNoFlag(v.checked(PlanField::HealthGuidanceYes), v.checked(PlanField::HealthGuidanceNo));
    r.DOUI = yesNoFlag(v.checked(PlanField::ConsentYes), v.checked(PlanField::ConsentNo));
}

int yesNoFlag(bool yes, bool no) {
    // (true, true) gives 0, (true, false) gives 1 and (false, false) gives 0.
    if (no)
        return 0;
    return yes ? 1 : 0;
}

bool plan2022IsEmpty(const PlanScreenValues& v) {
    for (PlanField name : {PlanField::Systolic, PlanField::Diastolic, PlanField::GoalSystolic,
                           PlanField::GoalDiastolic, PlanField::HbA1c, PlanField::GoalHbA1c}) {
        if (v.filled(name))
            return false;
    }
    // Any one of the six values filled makes the plan non-empty. With none of them filled, the
    // achievement goal alone decides.
    return !v.filled(PlanField::AchievementGoal);
}

QStringList namesOfKind(const DoctorRecords& rows, int kind) {
    QStringList names;
    for (const DoctorRecord& row : rows) {
        const QString name = row.DR_NM.trimmed();
        if (row.KBN == kind && !name.isEmpty())
            names.append(name);
    }
    return names;
}

QString nameFromFieldOrList(const QString& field, const QString& listText) {
    const QString name = field.trimmed();
    // For example, a field of "  " with a list text of " A " gives "A".
    return name.isEmpty() ? listText.trimmed() : name;
}

Result savePlan2022(ClinicStores& access, StoredPlan& record) {
    const QDateTime now = Clock::now();
    // A single now feeds both stamps, so the date and time come from the same instant.
    record.RDATE = stampDate(now);
    record.RTIME = stampTime(now);
    // The serial (CNT) is taken inside the unit that stores the plan.
    const BoundedWriteEnd saved = saveNumberedPlan(access, record, QString(), std::nullopt);
    if (!saved.committed())
        return Result::failure(numberedRowFailure(QStringLiteral("計画書登録 ") + record.PATIENT_NO, saved));
    return {};
}

const QList<settings::TextSetting>& staffNameKeys() {
    static const QList<settings::TextSetting> keys = {
        settings::param::lastStaffName, settings::param::lastStaffName2, settings::param::lastStaffName3,
        settings::param::lastStaffName4, settings::param::lastStaffName5};
    return keys;
}

} // namespace tesmarin

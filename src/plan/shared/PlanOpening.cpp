/*
 * Decides what a plan editor opens for a patient. decidePlanOpening trims the patient number,
 * reads the form revision from settings and checks that the patient exists. It then loads the plan
 * of the given date, or, without a date, asks openingOfNewestPlan for the newest plan or a new
 * one. An unknown revision still returns a filled opening, with the error set.
 */
#include "plan/shared/PlanOpening.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "plan/model/PlanRevision.h"

namespace tesmarin {

NewestPlanOpening openingOfNewestPlan(ClinicStores& access, const QString& patientNo, int revision,
                                      std::optional<int> plansListed) {
    NewestPlanOpening opening;
    int storedCount = 0;
    // When the patient has a stored plan, the store fills kdate and storedCount and the plan opens
    // as stored (mode 2). Otherwise kdate is cleared so no partial value leaks out.
    if (access.plans.latestDateAndCount(patientNo, opening.kdate, storedCount))
        opening.mode = 2;
    else
        opening.kdate.clear();
    // A new plan counts from zero whatever storedCount was left holding.
    if (opening.mode == 1)
        storedCount = 0;
    // Only the 2022 revision with a listing takes the listed count. Example: 3 plans listed with a
    // stored COUNT of 5 gives 3; without a listing it gives 5.
    opening.count =
        revisionOfVersion(revision) == PlanRevision::Form2022 && plansListed ? *plansListed : storedCount;
    return opening;
}

PlanOpening decidePlanOpening(ClinicStores& access, const QString& patientNo, const QString& kdate) {
    PlanOpening opening;
    opening.patientNo = patientNo.trimmed();
    opening.revision = settings::readInt(settings::data::formRevision);
    PatientRecord patient;
    patient.PATIENT_NO = opening.patientNo;
    // An empty number fails before any lookup, and the message then shows an empty number.
    if (opening.patientNo.isEmpty() || !access.patients.find(patient)) {
        opening.error = QStringLiteral("カルテ番号 %1 の患者が見つかりません").arg(opening.patientNo);
        return opening;
    }
    opening.disease = patient.SYUBYO;
    // A date given means exactly that stored plan or an error; there is no fallback to the newest
    // plan.
    if (!kdate.trimmed().isEmpty()) {
        StoredPlan plan;
        plan.PATIENT_NO = opening.patientNo;
        plan.KDATE = kdate.trimmed();
        if (!access.plans.find(plan)) {
            opening.error = QStringLiteral("カルテ番号 %1 の記入日 %2 の計画書が見つかりません")
                                .arg(opening.patientNo, plan.KDATE);
            return opening;
        }
        opening.kdate = plan.KDATE;
        opening.count = plan.COUNT;
        opening.mode = 2;
    } else {
        const NewestPlanOpening newest = openingOfNewestPlan(access, opening.patientNo, opening.revision);
        opening.kdate = newest.kdate;
        opening.count = newest.count;
        opening.mode = newest.mode;
    }
    // The revision is checked last, so patientNo, kdate, count and mode are already filled when
    // this error is set.
    if (!revisionOfVersion(opening.revision))
        opening.error = unknownRevisionMessage(opening.revision);
    return opening;
}

} // namespace tesmarin

#include "plan/shared/PlanOpening.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "plan/form2022/TfrmPlan.h"
#include "plan/form2024/PlanEditor.h"

namespace tesmarin {

PlanOpening decidePlanOpening(ClinicStores& access, const QString& patientNo, const QString& kdate) {
    PlanOpening opening;
    opening.patientNo = patientNo.trimmed();
    opening.revision = settings::readInt(settings::data::formRevision);
    PatientRecord patient;
    patient.PATIENT_NO = opening.patientNo;
    if (opening.patientNo.isEmpty() || !access.patients.find(patient)) {
        opening.error = QStringLiteral("カルテ番号 %1 の患者が見つかりません").arg(opening.patientNo);
        return opening;
    }
    opening.disease = patient.SYUBYO;
    if (!kdate.trimmed().isEmpty()) {
        TTESMARIN plan;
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
    } else if (access.plans.latestDateAndCount(opening.patientNo, opening.kdate, opening.count)) {
        opening.mode = 2;
    } else {
        opening.kdate.clear();
        opening.count = 0;
        opening.mode = 1;
    }
    if (opening.revision < 1 || opening.revision > 3)
        opening.error =
            QStringLiteral(
                "様式の版 %1 の計画書入力画面はありません（2022年版は 1、2024年版は 2、2026年版は 3）")
                .arg(opening.revision);
    return opening;
}

void openPlanEditor(ClinicStores& access, const PlanOpening& opening, QWidget* parent) {
    if (opening.revision == 1) {
        TfrmPlan editor(access, parent);
        editor.DspSet(opening.patientNo, opening.kdate, opening.count, opening.disease, opening.mode);
    } else if (opening.revision == 2) {
        TfrmPlan2024 editor(access, parent);
        editor.DspSet(opening.patientNo, opening.kdate, opening.count, opening.disease, opening.mode);
    } else if (opening.revision == 3) {
        TfrmPlan2026 editor(access, parent);
        editor.DspSet(opening.patientNo, opening.kdate, opening.count, opening.disease, opening.mode);
    }
}

} // namespace tesmarin

#include "plan/shared/PlanOpening.h"

#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/FBDataAccess.h"
#include "plan/model/PlanRevision.h"

namespace tesmarin {

PlanOpening decidePlanOpening(TFBDataAccess& access, const QString& patientNo, const QString& kdate) {
    PlanOpening opening;
    opening.patientNo = patientNo.trimmed();
    opening.revision = settings::readInt(settings::data::VERSION);
    TPatient patient;
    patient.PATIENT_NO = opening.patientNo;
    if (opening.patientNo.isEmpty() || !access.IFGetPatient(patient)) {
        opening.error = QStringLiteral("カルテ番号 %1 の患者が見つかりません").arg(opening.patientNo);
        return opening;
    }
    opening.disease = patient.SYUBYO;
    if (!kdate.trimmed().isEmpty()) {
        TTESMARIN plan;
        plan.PATIENT_NO = opening.patientNo;
        plan.KDATE = kdate.trimmed();
        if (!access.IFGetTesmarin(plan)) {
            opening.error = QStringLiteral("カルテ番号 %1 の記入日 %2 の計画書が見つかりません")
                                .arg(opening.patientNo, plan.KDATE);
            return opening;
        }
        opening.kdate = plan.KDATE;
        opening.count = plan.COUNT;
        opening.mode = 2;
    } else if (access.IFGetMaxTesmarin2(opening.patientNo, opening.kdate, opening.count)) {
        opening.mode = 2;
    } else {
        opening.kdate.clear();
        opening.count = 0;
        opening.mode = 1;
    }
    if (!revisionOfVersion(opening.revision))
        opening.error = unknownRevisionMessage(opening.revision);
    return opening;
}

} // namespace tesmarin

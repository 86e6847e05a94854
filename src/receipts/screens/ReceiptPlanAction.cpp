/*
 * Opens the plan editor for a new plan of the patient on a receipt row, unless the number is blank
 * or the patient already has a plan.
 */
#include "receipts/screens/ReceiptPlanAction.h"

#include "core/Messenger.h"
#include "db/ClinicStores.h"
#include "db/SharedAccess.h"
#include "plan/screens/shared/PlanEditorOpening.h"

namespace tesmarin {

void openNewPlanFromReceipt(SharedAccess& access, const QString& patientNo, int diseaseKind,
                            QWidget* parent) {
    // A blank or whitespace-only number returns without any message.
    if (patientNo.trimmed().isEmpty())
        return;
    if (access.clinic()->plans.hasPlan(patientNo)) {
        messenger().show(QStringLiteral("確認"),
                         QStringLiteral("既存の計画書があります。メニュー画面の「生活習慣病療養計画書作成」を"
                                        "クリックしてください"),
                         MessageIcon::Information);
        return;
    }
    // The opening is fixed to revision 1 and mode 1; only the patient number and the disease kind
    // come from the caller.
    PlanOpening opening;
    opening.revision = 1;
    opening.patientNo = patientNo;
    opening.disease = diseaseKind;
    opening.mode = 1;
    openPlanEditor(*access.clinic(), opening, parent);
}

} // namespace tesmarin

#pragma once

#include <QString>

class QWidget;

namespace tesmarin {

class SharedAccess;

// "計画" of the receipt lists: when the patient has a plan already, says so
// ("既存の計画書があります。…"); otherwise opens the 2022 plan editor for a
// new plan of the patient with the disease kind ticked.
void openNewPlanFromReceipt(SharedAccess& access, const QString& patientNo, int diseaseKind, QWidget* parent);

} // namespace tesmarin

#pragma once

// What the two sheets of the 2022 editor place alike.

#include "plan/screens/shared/PlanScreen.h"

class QHBoxLayout;

namespace tesmarin {

// The one-row patient panel of both sheets: chart number, name, sex and
// birthday with the age.
QHBoxLayout* patientRow2022(QWidget* parent, const PatientControls& controls);

} // namespace tesmarin

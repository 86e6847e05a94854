#pragma once

// Opening the editor that the opening decision (PlanOpening) names.

#include "plan/shared/PlanOpening.h"

class QWidget;

namespace tesmarin {

// Opens the editor of the opening modally; returns when it closes.
void openPlanEditor(ClinicStores& access, const PlanOpening& opening, QWidget* parent = nullptr);

} // namespace tesmarin

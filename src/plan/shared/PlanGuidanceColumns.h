#pragma once

// The guidance sections of the plan form (diet, exercise, smoking, other
// lifestyle): their columns are the same on every revision, their controls
// differ. One row per column names its kind and the control that holds it
// on each editor; each editor takes its own controls from these rows.

#include "plan/shared/PlanColumns.h"

#include <array>

namespace tesmarin {

// The editor whose controls a section is asked for.
enum class GuidanceForm {
    Form2022, // the second sheet of the 2022 editor (Plan2022SecondSheet)
    Form2024, // the 2024/2026 editor (PlanEditor)
};

// The section boxes of the 2024/2026 editor ("食事", "今回は指導の必要なし",
// ...) are columns of their own; the 2022 sheet has staff names instead.
PlanSection dietColumns(GuidanceForm form);
PlanSection exerciseColumns(GuidanceForm form);
PlanSection smokingColumns(GuidanceForm form);
PlanSection otherLifestyleColumns(GuidanceForm form);

// The four sections in the order the editors show them.
std::array<PlanSection, 4> guidanceSections(GuidanceForm form);

} // namespace tesmarin

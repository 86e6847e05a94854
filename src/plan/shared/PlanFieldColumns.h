#pragma once

// The stored column of each field, gathered from the column tables that
// declare it (PlanColumns, PlanGuidanceColumns, Plan2022Record,
// PlanRecordBuilder): what the printed sheets show for an object named by a
// field. A field that several tables hold names the same column in each.

#include "plan/shared/PlanColumns.h"

#include <optional>
#include <vector>

namespace tesmarin {

// The field's column and how it is stored; none for a field that has no
// column of its own (a box the editors derive, a value a screen carries).
std::optional<FieldColumn> storedColumnOf(PlanField field);

// Every row of every column table, in table order (a field that several
// tables hold comes once per table).
std::vector<FieldColumn> everyFieldColumn();

} // namespace tesmarin

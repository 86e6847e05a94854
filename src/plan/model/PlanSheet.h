#pragma once

// The printed sheets of the plan form. Which revision prints on which sheet
// is PlanRevision's; the templates and their fill are src/print's
// (PlanSheets).

namespace tesmarin {

enum class PlanSheet {
    First2024,        // 2024 first-visit sheet
    Continuation2024, // 2024 continuation sheet
    Sheet2026,        // 2026 sheet (first and continued plans)
    Sheet2022,        // 2022 sheet
};

} // namespace tesmarin

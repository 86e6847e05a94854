/*
 * Keeps one fixed description per form revision and answers every revision question from it:
 * lookup by enum, lookup by configured version number, the sheet for a continuation count, and
 * what an editor prints for a configured version. `printDecision` combines the editor kind with
 * the version lookup and returns either the sheets to print or a refusal text.
 */
#include "plan/model/PlanRevision.h"

#include <algorithm>

namespace tesmarin {

namespace {

// clang-format off
constexpr PlanRevisionDescription kRevisions[] = {
    {PlanRevision::Form2022, 1, "2022年版", PlanEditorKind::Editor2022,
     PlanSheet::Sheet2022, PlanSheet::Sheet2022, 2, true},
    {PlanRevision::Form2024, 2, "2024年版", PlanEditorKind::Editor2024,
     PlanSheet::First2024, PlanSheet::Continuation2024, 4, false},
    {PlanRevision::Form2026, 3, "2026年版", PlanEditorKind::Editor2026,
     PlanSheet::Sheet2026, PlanSheet::Sheet2026, 4, false},
};
// clang-format on

} // namespace

std::span<const PlanRevisionDescription> planRevisions() {
    return kRevisions;
}

const PlanRevisionDescription& describe(PlanRevision revision) {
    // The enum's underlying value is the row index, so `kRevisions` must stay in enum order
    // (Form2022 = 0, Form2024 = 1, Form2026 = 2).
    return kRevisions[static_cast<int>(revision)];
}

PlanSheet sheetOf(PlanRevision revision, int continuationCount) {
    const PlanRevisionDescription& description = describe(revision);
    // Example: Form2024 with count 1 gives First2024 and with count 2 gives Continuation2024.
    // Form2022 and Form2026 hold the same sheet in both fields, so for them the count changes
    // nothing.
    return continuationCount <= 1 ? description.firstSheet : description.continuationSheet;
}

std::optional<PlanRevision> revisionOfVersion(int version) {
    // Linear search on the version field. Version 3 finds Form2026; 0 or 4 match no row and give
    // `nullopt`.
    const auto found =
        std::find_if(std::begin(kRevisions), std::end(kRevisions),
                     [version](const PlanRevisionDescription& d) { return d.version == version; });
    if (found == std::end(kRevisions))
        return std::nullopt;
    return found->revision;
}

QString unknownRevisionMessage(int version) {
    return QStringLiteral(
               "様式の版 %1 の計画書入力画面はありません（2022年版は 1、2024年版は 2、2026年版は 3）")
        .arg(version);
}

PrintDecision printDecision(PlanEditorKind editor, int configuredVersion) {
    PrintDecision decision;
    const std::optional<PlanRevision> revision = revisionOfVersion(configuredVersion);
    // For an unknown version, `sheets` stays None and only `refusal` is set.
    if (!revision) {
        decision.refusal =
            QStringLiteral("様式の版 %1 の計画書は印刷できません（2022年版は 1、2024年版は 2、2026年版は 3）")
                .arg(configuredVersion);
        return decision;
    }
    switch (*revision) {
    case PlanRevision::Form2022:
        decision.sheets = PrintedSheets::Sheet2022;
        break;
    case PlanRevision::Form2024:
        // A plan configured as 2024 but open in the 2022 editor only previews the 2024 first-plan
        // sheet.
        decision.sheets = editor == PlanEditorKind::Editor2022 ? PrintedSheets::First2024Preview
                                                               : PrintedSheets::Sheets2024;
        break;
    case PlanRevision::Form2026:
        // With 2026 configured, the 2022 editor also gets First2024Preview, not Sheet2026.
        if (editor == PlanEditorKind::Editor2022) {
            decision.sheets = PrintedSheets::First2024Preview;
        } else if (editor == PlanEditorKind::Editor2026) {
            decision.sheets = PrintedSheets::Sheet2026;
        } else {
            // The 2024 editor has no 2026 sheet: it says so rather than
            // printing nothing.
            decision.refusal =
                QStringLiteral("2024年版の入力画面では2026年版の計画書を印刷できません。"
                               "計画書は保存されていません。2026年版の入力画面で開いてください。");
        }
        break;
    }
    // Whenever `refusal` is set, `sheets` is still None.
    return decision;
}

} // namespace tesmarin

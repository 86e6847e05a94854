#pragma once

// The revisions of the plan form (2022, 2024, 2026) and what each is made
// of: the editor that opens its plans, its printed sheets, its phrase kinds
// and the sections it names staff in. The configured revision
// (Data/VERSION) and the print commands' --revision choose one by its
// number; everything that differs between the revisions asks its
// description here instead of comparing numbers.

#include "plan/model/PlanSheet.h"

#include <QString>
#include <optional>
#include <span>

namespace tesmarin {

enum class PlanRevision {
    Form2022,
    Form2024,
    Form2026,
};

// The editor screens of the plan.
enum class PlanEditorKind {
    Editor2022, // two sheets, the second one "重点を置く領域"
    Editor2024, // one screen of two pages
    Editor2026, // the same screen with the 2026 captions and order
};

struct PlanRevisionDescription {
    PlanRevision revision;
    int version;                 // its number in Data/VERSION and --revision
    const char* title;           // "2022年版"
    PlanEditorKind editor;       // the editor that opens its plans
    PlanSheet firstSheet;        // the sheet of a first plan
    PlanSheet continuationSheet; // the sheet of a continued plan
    int phraseKinds;             // the kinds of its phrase dialog
    bool staffNames;             // its sheet names the staff of each guidance section
};

// Every revision, oldest first.
std::span<const PlanRevisionDescription> planRevisions();
const PlanRevisionDescription& describe(PlanRevision revision);
// The sheet a plan of the revision prints on: the first sheet for a
// continuation count of 1 (or less), the continuation sheet otherwise.
PlanSheet sheetOf(PlanRevision revision, int continuationCount);
// The revision of a configured number, none for a number no revision has.
std::optional<PlanRevision> revisionOfVersion(int version);
// Why no editor opens for a configured number that no revision has.
QString unknownRevisionMessage(int version);

// What an editor prints when "印刷" is pressed, with the configured number.
enum class PrintedSheets {
    None,             // nothing: refusal says why
    Sheet2022,        // the 2022 sheet, in the preview
    Sheets2024,       // the 2024 first-plan sheet for count 1, else the continuation sheet
    First2024Preview, // the 2024 first-plan sheet, in the preview (the 2022 editor)
    Sheet2026,        // the 2026 sheet
};

struct PrintDecision {
    PrintedSheets sheets = PrintedSheets::None;
    QString refusal; // when nothing is printed
};

PrintDecision printDecision(PlanEditorKind editor, int configuredVersion);

} // namespace tesmarin

/*
 * Turns the opening's revision number into a revision and opens the editor that the revision's
 * description names. The editor runs modally with the opening's patient, date, count, disease and
 * mode. An unknown revision opens nothing and only shows a warning.
 */
#include "plan/screens/shared/PlanEditorOpening.h"

#include "core/Messenger.h"
#include "plan/model/PlanRevision.h"
#include "plan/screens/form2022/Plan2022Editor.h"
#include "plan/screens/form2024/PlanEditor.h"
#include "plan/shared/PlanRules.h"

namespace tesmarin {

void openPlanEditor(ClinicStores& access, const PlanOpening& opening, QWidget* parent) {
    const std::optional<PlanRevision> revision = revisionOfVersion(opening.revision);
    if (!revision) {
        // No editor opens: say why rather than nothing.
        messenger().show(warningTitle(), unknownRevisionMessage(opening.revision), MessageIcon::Warning);
        return;
    }
    // Each editor lives on the stack and is destroyed as soon as editPlan returns.
    switch (describe(*revision).editor) {
    case PlanEditorKind::Editor2022: {
        Plan2022Editor editor(access, parent);
        // The opening's mode is passed as the editor's openKind (1 for a new plan, 2 for a stored
        // one).
        editor.editPlan(opening.patientNo, opening.kdate, opening.count, opening.disease, opening.mode);
        break;
    }
    case PlanEditorKind::Editor2024: {
        Plan2024Editor editor(access, parent);
        editor.editPlan(opening.patientNo, opening.kdate, opening.count, opening.disease, opening.mode);
        break;
    }
    case PlanEditorKind::Editor2026: {
        Plan2026Editor editor(access, parent);
        editor.editPlan(opening.patientNo, opening.kdate, opening.count, opening.disease, opening.mode);
        break;
    }
    }
}

} // namespace tesmarin

#include "plan/screens/shared/PlanEditorOpening.h"

#include "plan/screens/form2022/Plan2022Editor.h"
#include "plan/screens/form2024/PlanEditor.h"

namespace tesmarin {

void openPlanEditor(TFBDataAccess& access, const PlanOpening& opening, QWidget* parent) {
    if (opening.revision == 1) {
        Plan2022Editor editor(access, parent);
        editor.DspSet(opening.patientNo, opening.kdate, opening.count, opening.disease, opening.mode);
    } else if (opening.revision == 2) {
        Plan2024Editor editor(access, parent);
        editor.DspSet(opening.patientNo, opening.kdate, opening.count, opening.disease, opening.mode);
    } else if (opening.revision == 3) {
        Plan2026Editor editor(access, parent);
        editor.DspSet(opening.patientNo, opening.kdate, opening.count, opening.disease, opening.mode);
    }
}

} // namespace tesmarin

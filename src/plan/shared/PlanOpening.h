#pragma once

// Which editor opens a patient's plan and with what: the rule of the
// patient selection's double-click, also used by the command line
// (tesmarin --open-plan NO [--kdate YYYYMMDD]).

#include <QString>
#include <optional>

namespace tesmarin {

class ClinicStores;

struct PlanOpening {
    QString error;    // why no editor opens; empty when one does
    int revision = 0; // Data/VERSION: 2 the 2024 editor, 3 the 2026 editor
    QString patientNo;
    QString kdate;   // the plan shown (mode 2) or empty (mode 1)
    int count = 0;   // its COUNT (0 for a new plan: the editor takes 1)
    int disease = 0; // the patient's main disease, ticked on a new plan
    int mode = 1;    // 1 new plan, 2 stored plan
};

// The plan an editor opens for a patient without a date: the working copy
// or newest plan (mode 2), or a new plan (mode 1), with the count the editor
// of the revision takes: the 2022 editor counts the plans listed for the
// patient when a listing is given (the patient selection), the others take
// the stored COUNT. The one rule of the command line and the patient
// selection.
struct NewestPlanOpening {
    QString kdate;
    int count = 0;
    int mode = 1;
};
NewestPlanOpening openingOfNewestPlan(ClinicStores& access, const QString& patientNo, int revision,
                                      std::optional<int> plansListed = std::nullopt);

// The opening for a patient: with a creation date, that stored plan; without
// one, the patient's working copy or newest plan, or a new plan when the
// patient has none. Refuses an unknown patient, an unknown plan and a form
// revision other than 1, 2 or 3.
PlanOpening decidePlanOpening(ClinicStores& access, const QString& patientNo, const QString& kdate);

} // namespace tesmarin

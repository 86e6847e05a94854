#pragma once

#include "core/ImportSummary.h"
#include "patients/PatientImport.h"

namespace tesmarin {

// What the patient import from the selection screen says when it ends: what
// went wrong or was left out (patientImportMessage), then the counts of the
// receipts read, the patients stored (new and replaced), the receipts
// skipped and those refused. A file that was not read gets its reason
// alone. Information when nothing is to be said but the counts.
ImportClosing patientImportClosing(const PatientImportResult& result);

} // namespace tesmarin

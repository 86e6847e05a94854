#pragma once

#include <QString>

namespace tesmarin {

class SharedAccess;

// The generated receipt month the import benchmarks share.

// The disease codes its receipts carry: diabetes, hypertension, dyslipidaemia.
inline constexpr const char* benchDiseaseCodes[] = {"2500015", "8840107", "8844446"};

// Stores the three lifestyle diseases the generated month's receipts carry
// (diabetes, hypertension, dyslipidaemia) in the master.
void addBenchDiseases(SharedAccess& access);

// Writes a month's receipt file of `receipts` target receipts (CP932), each
// with a patient, an insurance, two of the diseases, procedures and a drug,
// and returns its path.
QString writeBenchReceiptFile(const QString& path, int receipts);

} // namespace tesmarin

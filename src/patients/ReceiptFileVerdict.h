#pragma once

#include <QString>

namespace tesmarin {

class TextFileReader;

// Why a receipt file (UKE) cannot be imported at all, found before anything
// is stored; the one verdict of the patient import and the receipt import,
// so both take or refuse the same file: a file without a line, a file
// without an IR record before its first receipt (its receipts need the
// payer kind and the claim month the IR record gives), an IR record whose
// payer kind cannot be stored. Empty when the file can be imported. A file
// with no receipt of its claim month is imported by both (its patients and
// rows are real); the receipt import says that it writes no month summary.
// The reader is rewound to its first line; a reading error is left for the
// import to meet.
QString receiptFileProblem(TextFileReader& reader);

} // namespace tesmarin

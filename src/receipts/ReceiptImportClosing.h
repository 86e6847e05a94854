#pragma once

#include "core/ImportSummary.h"
#include "receipts/ReceiptImport.h"

namespace tesmarin {

// What a receipt import from a screen says when it ends: what went wrong or
// was left out (receiptImportMessage), then the counts of the receipts read,
// the rows stored, the lines skipped and the rows refused. A file that was
// not read (not opened, refused, another workstation's import) gets its
// reason alone. Information when nothing is to be said but the counts.
ImportClosing receiptImportClosing(const ReceiptImportResult& result);

} // namespace tesmarin

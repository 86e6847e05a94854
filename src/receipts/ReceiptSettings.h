#pragma once

#include <QString>

namespace tesmarin {

// The settings the receipt screens and the import read, in one place.

// The folder that keeps the copies of imported receipt files (PARAM/RECEIPT,
// trimmed). A relative folder is taken in the program folder; without the
// setting it is the folder "RECEIPT" of the program folder.
QString receiptFolder();

// The stored copy of a month's file: the receipt folder and the name joined
// with "/".
QString storedReceiptFilePath(const QString& fileName);

// The form revision of the workstation (Data/VERSION): 1 (2022, also when
// missing or not a number), 2 (2024), 3 (2026).
int simulationRevision();

// True when PARAM/DELETE is "1" (the maker's maintenance views).
bool maintenanceViewsEnabled();

} // namespace tesmarin

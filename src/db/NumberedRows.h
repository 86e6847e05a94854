#pragma once

// New rows of the clinic database whose key is a number "the highest + 1":
// a plan's save serial (CNT), a doctor (DR_CD), a template phrase (TK_CD).
//
// The number is taken inside the unit that inserts the row (a
// DirectTransaction with a BoundedWait, read committed, so it sees what other
// workstations committed a moment ago), and the unit is tried again when
// another workstation stored the same number in the meantime (a duplicate
// key) or holds the rows (writeWithRetries): two workstations adding at
// once both end with their row stored under different numbers. Nothing is
// stored unless the whole unit is.

#include "db/ClinicRecords.h"
#include "db/Records.h"
#include "db/RetriedWrites.h"

#include <QString>
#include <functional>
#include <optional>

namespace tesmarin {

class ClinicStores;

// Stores a new plan as one unit: marks the patient as having a plan (its
// row, taken first, makes two workstations saving plans of one patient wait
// for each other, so they number their plans one after the other), sets CNT
// to the patient's highest + 1, replaces the row of (PATIENT_NO, KDATE),
// deletes the patient's plan of removedKDate when it is not empty (the
// working copy), and stores the main disease when one is given. record.CNT
// holds the number stored.
BoundedWriteEnd saveNumberedPlan(ClinicStores& clinic, StoredPlan& record, const QString& removedKDate,
                                 std::optional<int> mainDisease);

// Adds a doctor under the highest DR_CD + 1. With onlyWhenNew a name that
// is stored already (another workstation may have added it a moment ago)
// is left as it is and `added` is false.
BoundedWriteEnd addNumberedDoctor(ClinicStores& clinic, DoctorRecord& doctor, bool onlyWhenNew,
                                  bool* added = nullptr);

// Adds a 2022 phrase under the highest TK_CD of its category + 1 (an empty
// category starts at 1001).
BoundedWriteEnd addNumberedPhrase2022(ClinicStores& clinic, Phrase2022Record& phrase);

// Adds a 2024/2026 phrase under the highest TK_CD of its (kind, subject)
// pair + 1 (starting at 1); `numbered` fills what depends on the number
// (its label) before the insert.
BoundedWriteEnd addNumberedPhrase2024(ClinicStores& clinic, Phrase2024Record& phrase,
                                      const std::function<void(Phrase2024Record&)>& numbered);

// What the user is told when such a unit did not store its row: the
// Japanese reason of a conflict that outlasted every attempt, the engine's
// text of another failure. The engine's text goes to Log/SYSTEM.log under
// `context`.
QString numberedRowFailure(const QString& context, const BoundedWriteEnd& end);

} // namespace tesmarin

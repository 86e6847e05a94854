#pragma once

#include "db/FirebirdDatabase.h"

#include <QString>
#include <QStringList>

namespace tesmarin {

// What the engine's validation of a database file found.
struct DatabaseValidation {
    enum class Outcome {
        Sound,   // the engine checked every page and found no error (warnings may be in findings)
        Damaged, // the engine found broken pages or records, or could not read the file as a database
    };
    Outcome outcome = Outcome::Damaged;
    // The engine's report ("Number of data page errors : 1") or its reason
    // for not reading the file; for the log.
    QStringList findings;

    bool sound() const { return outcome == Outcome::Sound; }
};

// Whether the validation's report names an error. Warnings alone (a page
// that an abnormal end left allocated but unused, which the engine puts
// right by itself; "Number of database page warnings : 1") do not count:
// a database that a power cut left so is still backed up and restored.
bool validationFindsDamage(const QStringList& findings);

// Validates a database file read-only through the engine's services
// interface (the validation of "gfix -v -full -n": every page, record and
// blob is read and checked, nothing is repaired or changed). The file must not be open
// elsewhere. With an empty server the embedded engine does the work,
// otherwise the server's service manager with the location's login.
DatabaseValidation validateFirebirdDatabase(const FirebirdLocation& location);

} // namespace tesmarin

#pragma once

#include <QString>
#include <QStringList>

namespace tesmarin {

// Prepares a program folder for first use: the Log folder, user.ini with the
// database paths, the clinic database with every table (UTF8) and the master
// database with its tables and a version row. Never overwrites an existing
// file or setting: what exists is kept and reported as such.
struct InstallationReport {
    QStringList created; // what was made
    QStringList kept;    // what already existed and was left alone
    QString error;       // empty on success

    bool ok() const { return error.isEmpty(); }
};

// The version row written into a newly created master database.
QString initialMasterVersion();

// Works on the current program folder (ProgramFolder::path()).
InstallationReport installProgramFolder();

} // namespace tesmarin

#pragma once

#include "db/DataModule.h"
#include "db/Installation.h"
#include "support/TestSupport.h"

#include <QString>
#include <QStringList>

namespace tesmarin::test {

// A program folder in a temporary folder, made current, with the databases
// of a new installation.
class InstalledFolder {
public:
    InstalledFolder();
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }
    QString clinicPath() const;
    QString masterPath() const;

    // Replaces the clinic database by one as older installations have it
    // (tests/fixtures/db/old_clinic_schema.sql).
    void replaceClinicWithOldSchema();

private:
    TempFolder m_folder;
    ScopedProgramFolder m_current;
};

// Runs the statements of an SQL file (one statement per line; lines starting
// with "--" are comments) as committed changes; fails the test on an error.
void runSqlFile(SqlConnection& connection, const QString& path);

// Column names of a table through a fresh connection to the clinic database.
QStringList clinicColumns(TDataModule1& dataModule, const QString& table);

QString fixturePath(const QString& relative);

// The chart numbers (trimmed, sorted) stored in a clinic database file, read
// through a connection of its own (a copy, a back-up, a restored file).
QStringList chartNumbersIn(const QString& databaseFile);

} // namespace tesmarin::test

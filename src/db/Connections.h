#pragma once

#include "db/SqlConnection.h"

#include <QString>

namespace tesmarin {

// The program's database connections: clinic, master and merge-source
// Firebird databases. Created once at start-up; the access classes reach their connection
// through it. Opening errors are kept, not raised: the first statement on a
// connection that did not open raises a DbError naming the database and the
// reason.
class Connections {
public:
    Connections();
    ~Connections();
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    // Clinic database: Data/Server and Data/DataBaseName.
    void openClinic();
    // Master database: Data/Server2 and Data/DataBaseName2.
    void openMaster();
    // Another workstation's copy of the clinic database, a file on this
    // workstation: opened through the local server when Data/Server is set,
    // with the embedded engine otherwise.
    void openMergeSource(const QString& filePath);

    // Logs in again to the clinic (master) database when its connection is
    // closed or no longer answers: a server restart or a lost network broke
    // it, or it never opened. One attempt per call; when it fails too, the
    // connection's opening error says why.
    void reopenClinicIfBroken();
    void reopenMasterIfBroken();

    void closeClinic();
    void closeMaster();
    void closeMergeSource();

    SqlConnection& clinic() { return m_clinic; }
    SqlConnection& master() { return m_master; }
    SqlConnection& mergeSource() { return m_mergeSource; }

private:
    void loginFirebird(SqlConnection& connection, const QString& server, const QString& path);

    SqlConnection m_clinic;
    SqlConnection m_master;
    SqlConnection m_mergeSource;
};

// Connect options of every Firebird connection: UTF8 as the connection
// character set and the SQL role.
QString firebirdConnectOptions(const QString& role);

} // namespace tesmarin

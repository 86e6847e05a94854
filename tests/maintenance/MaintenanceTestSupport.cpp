/*
 * Helpers for the back-up and restore tests, most of which work on the current program folder's
 * settings and databases. BackupFolder points ProgramFolder's executable folder at a temporary
 * folder of program copies for as long as it lives, then points it back. Admin runs start the
 * tesmarin-admin build as a child process and gather its exit code and output. The remaining
 * helpers reach the clinic database through the Firebird client API, through SqlConnection, or by
 * reading and writing the database file's bytes directly, with credentials taken from the current
 * settings.
 */
#include "MaintenanceTestSupport.h"

#include "core/FileVersion.h"
#include "core/ProgramFolder.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/FirebirdDatabase.h"
#include "db/SqlConnection.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <cstring>
#include <gtest/gtest.h>
#include <ibase.h>

namespace tesmarin::test {

// The previous folder is saved in the initialiser list, before the executable folder changes. Each
// of the three names gets a copy of the same TESMARIN_RESTORE_EXE build. A failed copy is recorded
// with EXPECT and construction continues.
BackupFolder::BackupFolder() : m_previousExecutableFolder(ProgramFolder::executableFolder()) {
    const QDir programs(m_programs.path());
    for (const char* name : {"tesmarin", "updchk", "tesmarin-restore"})
        EXPECT_TRUE(
            QFile::copy(QStringLiteral(TESMARIN_RESTORE_EXE), programs.filePath(QLatin1String(name))));
    ProgramFolder::setExecutableFolder(m_programs.path());
}

// This runs before the members are destroyed, so the executable folder points back at the saved
// folder before the temporary program folder is removed.
BackupFolder::~BackupFolder() {
    ProgramFolder::setExecutableFolder(m_previousExecutableFolder);
}

// Each patient is named with a fixed prefix plus its chart number. If an insert fails, the ASSERT
// returns from this function, so later numbers are not written.
void addPatients(const QStringList& numbers) {
    Connections dataModule;
    ClinicStores clinic(dataModule);
    for (const QString& number : numbers) {
        PatientRecord patient;
        patient.PATIENT_NO = number;
        patient.PATIENT_NM = QStringLiteral("髙橋") + number;
        patient.BIRTHDAY = QStringLiteral("19600101");
        ASSERT_TRUE(clinic.patients.insert(patient)) << clinic.connection().lastError().toStdString();
    }
}

// The file is all zero bytes except the header fields. For example, pages = 2 gives 16384 bytes.
// Both 16-bit fields are copied in host byte order.
void writeDatabaseLikeFile(const QString& path, int pages) {
    constexpr int pageSize = 8192;
    QByteArray bytes(qsizetype(pages) * pageSize, '\0');
    bytes[0] = 1; // header page
    const quint16 size = pageSize;
    const quint16 ods = 0x8000 | 12;
    std::memcpy(bytes.data() + 16, &size, sizeof size);
    std::memcpy(bytes.data() + 18, &ods, sizeof ods);
    writeFileBytes(path, bytes);
}

// This waits up to 180000 ms, which is three minutes. After a kill, the second wait uses Qt's
// default timeout. A crash or kill gives exit code -1. The output is all of stdout followed by all
// of stderr, not interleaved.
AdminProcessRun finishAdminProcess(QProcess& process) {
    AdminProcessRun run;
    if (!process.waitForFinished(180000))
        process.kill();
    process.waitForFinished();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    return run;
}

AdminProcessRun runAdminProcess(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(TESMARIN_ADMIN_EXE), arguments);
    return finishAdminProcess(process);
}

// For "2024/05/01 12:30:00 text", first = 10 and second = 19, so the text starts at index 20. A
// line with fewer than two blanks is kept whole.
QStringList logTexts(const QString& path) {
    QStringList texts;
    const QStringList lines = readCp932File(path).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // "2024/05/01 12:30:00 text": the text follows the second blank.
        const qsizetype first = line.indexOf(QLatin1Char(' '));
        const qsizetype second = line.indexOf(QLatin1Char(' '), first + 1);
        texts.append(second < 0 ? line : line.mid(second + 1));
    }
    return texts;
}

QString builtProgramVersion() {
    int blockSize = 0;
    // The block size that readVersionMark writes back is not used.
    return readVersionMark(QStringLiteral(TESMARIN_RESTORE_EXE), blockSize);
}

namespace {

// fb_interpret moves the vector forward one message per call. The messages are joined with single
// blanks.
QString statusText(const ISC_STATUS* status) {
    QString text;
    char buffer[512];
    const ISC_STATUS* vector = status;
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        text += QString::fromLocal8Bit(buffer) + QLatin1Char(' ');
    return text.trimmed();
}

} // namespace

// In the parameter buffer, the user name and the password each appear as a tag, then one length
// byte, then the UTF-8 bytes.
QString leaveBackupModeHalfSwitched(const QString& databasePath, const char* statement) {
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    QByteArray dpb;
    dpb += char(isc_dpb_version1);
    const QByteArray user = credentials.user.toUtf8();
    const QByteArray password = credentials.password.toUtf8();
    dpb += char(isc_dpb_user_name);
    dpb += char(user.size());
    dpb += user;
    dpb += char(isc_dpb_password);
    dpb += char(password.size());
    dpb += password;
    ISC_STATUS_ARRAY status{};
    isc_db_handle database = 0;
    isc_tr_handle transaction = 0;
    const QByteArray path = QFile::encodeName(databasePath);
    if (isc_attach_database(status, 0, path.constData(), &database, short(dpb.size()), dpb.constData()))
        return statusText(status);
    QString error;
    // The || chain stops at the first call that fails, so status holds that call's reason. The
    // statement runs with SQL dialect 3.
    if (isc_start_transaction(status, &transaction, 1, &database, 0, nullptr) ||
        isc_dsql_execute_immediate(status, &database, &transaction, 0, statement, 3, nullptr) ||
        isc_prepare_transaction(status, &transaction) || isc_rollback_transaction(status, &transaction))
        error = statusText(status);
    // After a successful rollback the handle is zero. It is still set only when an earlier step
    // failed, and that cleanup uses its own status array so the reported error is kept.
    if (transaction != 0) {
        ISC_STATUS_ARRAY ignored{};
        isc_rollback_transaction(ignored, &transaction);
    }
    isc_detach_database(status, &database);
    return error;
}

// The error log is switched off for this connection. An empty string means success; otherwise the
// open or statement error is returned as text.
QString executeOn(const QString& databasePath, const QString& sql) {
    const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
    SqlConnection connection(QStringLiteral("QIBASE"), QStringLiteral("test"));
    connection.setErrorLog(ErrorLog::off());
    if (!connection.open(databasePath, credentials.user, credentials.password,
                         firebirdConnectOptions(credentials.role)))
        return connection.openError();
    return connection.change(sql) ? QString() : connection.lastError();
}

// If the file ends before count bytes, read returns fewer bytes, and only those are inverted and
// written back. For example, 0x00 becomes 0xFF. The first ASSERT that fails returns from the
// function.
void invertBytes(const QString& path, qint64 offset, qint64 count) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    QByteArray bytes = file.read(count);
    for (char& byte : bytes)
        byte = char(~byte);
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

qint64 firstIndexPageOf(const QString& databasePath, const QString& table) {
    // The connection's block ends before the file is opened for direct reading.
    int relation = -1;
    {
        const FirebirdCredentials credentials = firebirdCredentialsFromSettings();
        SqlConnection connection(QStringLiteral("QIBASE"), QStringLiteral("test"));
        if (!connection.open(databasePath, credentials.user, credentials.password,
                             firebirdConnectOptions(credentials.role)))
            return -1;
        QSqlQuery query = connection.select(
            QStringLiteral("select RDB$RELATION_ID from RDB$RELATIONS where RDB$RELATION_NAME = :sData1"),
            {{QStringLiteral("sData1"), table}});
        if (query.next())
            relation = query.value(0).toInt();
    }
    QFile file(databasePath);
    if (relation < 0 || !file.open(QIODevice::ReadOnly))
        return -1;
    // The page size is read as 16 bits from byte 16 of the header page, in host order.
    const QByteArray header = file.read(64);
    quint16 pageSize = 0;
    std::memcpy(&pageSize, header.constData() + 16, sizeof pageSize);
    // A b-tree page: page type 7, the relation's id at byte 28.
    constexpr char btreePage = 7;
    // Only whole pages are checked: offsets 0, 8192, 16384 and so on for 8 KB pages. The result is
    // a byte offset, not a page number.
    for (qint64 offset = 0; offset + pageSize <= file.size(); offset += pageSize) {
        file.seek(offset);
        const QByteArray page = file.read(32);
        quint16 owner = 0;
        std::memcpy(&owner, page.constData() + 28, sizeof owner);
        if (page.at(0) == btreePage && owner == relation)
            return offset;
    }
    return -1;
}

} // namespace tesmarin::test

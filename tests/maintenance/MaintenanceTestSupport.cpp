#include "MaintenanceTestSupport.h"

#include "core/FileVersion.h"
#include "core/ProgramFolder.h"
#include "db/DataModule.h"
#include "db/FBDataAccess.h"
#include "db/FirebirdDatabase.h"
#include "db/SqlConnection.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <cstring>
#include <gtest/gtest.h>

namespace tesmarin::test {

BackupFolder::BackupFolder() : m_previousExecutableFolder(ProgramFolder::executableFolder()) {
    const QDir programs(m_programs.path());
    for (const char* name : {"tesmarin", "updchk", "tesmarin-restore"})
        EXPECT_TRUE(
            QFile::copy(QStringLiteral(TESMARIN_RESTORE_EXE), programs.filePath(QLatin1String(name))));
    ProgramFolder::setExecutableFolder(m_programs.path());
}

BackupFolder::~BackupFolder() {
    ProgramFolder::setExecutableFolder(m_previousExecutableFolder);
}

void addPatients(const QStringList& numbers) {
    TDataModule1 dataModule;
    TFBDataAccess clinic(dataModule);
    for (const QString& number : numbers) {
        TPatient patient;
        patient.PATIENT_NO = number;
        patient.PATIENT_NM = QStringLiteral("髙橋") + number;
        patient.BIRTHDAY = QStringLiteral("19600101");
        ASSERT_TRUE(clinic.IFInsPatient(patient)) << clinic.connection().lastError().toStdString();
    }
}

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
    return GetEXEDLLVersionInfo(QStringLiteral(TESMARIN_RESTORE_EXE), blockSize);
}

} // namespace tesmarin::test

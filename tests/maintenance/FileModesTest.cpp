// Files that hold patient data are never readable by other accounts: the
// modes of everything a new program folder holds after an installation, a
// receipt import, a back-up and a patient-list print, made under the usual
// creation mask 022.

#include "MaintenanceTestSupport.h"
#include "core/AppSettings.h"
#include "core/ProcessSafety.h"
#include "core/ProgramFolder.h"
#include "print/ListReportRows.h"
#include "print/screens/PlanSheets2024Print.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

mode_t modeOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

// Every file and folder under the folder (itself included) whose mode gives
// any right to others, or to the group, as "path mode" lines.
QStringList tooOpen(const QString& folder, mode_t forbidden) {
    QStringList found;
    QStringList paths{folder};
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        paths.append(entries.next());
    for (const QString& path : paths) {
        if (QFileInfo(path).isSymLink())
            continue;
        if (modeOf(path) & forbidden)
            found.append(QDir(folder).relativeFilePath(path) + QStringLiteral(" ") +
                         QString::number(modeOf(path), 8));
    }
    return found;
}

class UsualMask {
public:
    UsualMask() : m_previous(::umask(022)) {}
    ~UsualMask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

} // namespace

TEST(FileModes, PatientDataIsReadableByItsOwnerOnly) {
    UsualMask mask;
    TempFolder parent;
    const QString home = parent.filePath(QStringLiteral("clinic"));

    AdminProcessRun run = runAdminProcess({QStringLiteral("init"), QStringLiteral("--home"), home});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    run = runAdminProcess({QStringLiteral("import-receipts"),
                           fixturePath(QStringLiteral("uke/sample_202406_shaho.UKE")),
                           QStringLiteral("--home"), home});
    ASSERT_TRUE(run.output.contains(QStringLiteral("控え: "))) << run.output.toStdString();
    run = runAdminProcess({QStringLiteral("backup"), QStringLiteral("--home"), home});
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    // The patient-list print of the program, after the program's start-up.
    {
        ScopedProgramFolder current(home);
        restrictNewFileModes(home);
        PlanSheets2024Print form;
        ASSERT_TRUE(form.printPatientList(listReportRows({}), PrintDestination::PdfFile))
            << form.lastJob().error.toStdString();
        ASSERT_TRUE(QFileInfo(form.lastPdfPath()).isFile());
    }

    for (const QString& expected :
         {QStringLiteral("TESMARIN.FDB"), QStringLiteral("user.ini"), QStringLiteral("TMST.FDB"),
          QStringLiteral("RECEIPT"), QStringLiteral("BKData"), QStringLiteral("患者リスト.pdf")})
        EXPECT_TRUE(QFileInfo::exists(QDir(home).filePath(expected))) << expected.toStdString();
    EXPECT_FALSE(QDir(QDir(home).filePath(QStringLiteral("RECEIPT"))).isEmpty());
    EXPECT_EQ(tooOpen(home, S_IRWXG | S_IRWXO), QStringList());
}

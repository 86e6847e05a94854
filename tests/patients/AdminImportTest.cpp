// "tesmarin-admin import-patients" as a separate process.

#include "PatientTestSupport.h"
#include "db/ClinicStores.h"

#include <QProcess>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Runs the real tesmarin-admin executable, whose path comes from the build, with the test folder
// as its home, and keeps what it printed so the tests can check it.
class AdminImport : public PatientDatabaseTest {
protected:
    int run(const QStringList& arguments) {
        // The program's own connections must not hold the database while
        // the other process works on it.
        access.release();
        dataModule.closeClinic();
        dataModule.closeMaster();
        QProcess process;
        process.start(QStringLiteral(TESMARIN_ADMIN_EXE),
                      QStringList{QStringLiteral("import-patients")} + arguments +
                          QStringList{QStringLiteral("--home"), folder.path()});
        // If the child has not ended after two minutes, the run counts as failed and returns -1.
        if (!process.waitForFinished(120000))
            return -1;
        out = QString::fromUtf8(process.readAllStandardOutput());
        err = QString::fromUtf8(process.readAllStandardError());
        // Reopened only after the child has ended, so the counts read afterwards see what it
        // committed.
        access.setUp();
        // A crash also gives -1, which keeps it apart from the exit codes 0, 1 and 2 that the
        // tests check.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString out;
    QString err;
};

} // namespace

TEST_F(AdminImport, ImportsTheFileAndReportsTheCounts) {
    addDisease(QStringLiteral("2500015"), 1);
    const QString file = fixturePath(QStringLiteral("uke/sample_202406_shaho.UKE"));
    ASSERT_EQ(run({file}), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(
        QStringLiteral("読込 24 行, レセプト 3 件 (登録 3 件, 置換 0 件, 読み飛ばし 0 件, 登録できず 0 件)")))
        << out.toStdString();
    EXPECT_EQ(patientCount(), 3);
    EXPECT_EQ(patient(QStringLiteral("0000012345")).SYUBYO, 1);
    EXPECT_EQ(logTextsOf(folder.filePath(QStringLiteral("master.log"))),
              QStringList{QStringLiteral("患者基本データセット ") + file + QStringLiteral(" 3件")});
}

// Exit code 1 comes with the unreadable file named on stderr; code 2 is for a wrong number of
// arguments, either none or two files.
TEST_F(AdminImport, UnreadableFileAndWrongArgumentsFail) {
    const QString missing = folder.filePath(QStringLiteral("missing.UKE"));
    EXPECT_EQ(run({missing}), 1);
    EXPECT_TRUE(err.contains(missing)) << err.toStdString();
    EXPECT_EQ(run({}), 2);
    EXPECT_EQ(run({missing, missing}), 2);
    EXPECT_EQ(patientCount(), 0);
}

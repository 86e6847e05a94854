// tesmarin-admin print-plan and print-sample, run through the command table
// of the administration tool in this process.

#include "DbTestSupport.h"
#include "PdfTools.h"
#include "app/AdminCommands.h"
#include "core/AppSettings.h"
#include "core/Settings.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "print/SamplePlan.h"
#include "support/StoreRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

// The outcome of one in-process run of the administration tool: the exit code, left at -1 until
// runAdmin returns, and all text the command wrote to its output and error streams, kept as
// strings so each test can search them.
struct AdminRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Appends "--home" and the given folder to every argument list, so each run is pointed at the
// test's installed folder without every case repeating it. The text streams write straight into
// the returned struct's strings, and the application directory is passed to runAdmin as the
// program folder.
AdminRun admin(const QStringList& arguments, const QString& home) {
    AdminRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.exitCode = runAdmin(arguments + QStringList{QStringLiteral("--home"), home},
                            QCoreApplication::applicationDirPath(), out, err);
    return run;
}

// The fixture stores two plans for patient 0000000777 before each test. The tests reach the first
// one through kdate 20240401 and the second, which is moved to 20240501, by that date, so a test
// selects which plan prints by date alone.
class PrintCommands : public ::testing::Test {
protected:
    void SetUp() override {
        Connections dataModule;
        ClinicStores access(dataModule);
        StoredPlan first = samplePlan(1);
        first.PATIENT_NO = QStringLiteral("0000000777");
        ASSERT_TRUE(test::insertPlan(access.plans, first));
        StoredPlan second = samplePlan(2);
        second.PATIENT_NO = QStringLiteral("0000000777");
        // The second plan keeps the patient number but gets a later KDATE, and PDATE is set to
        // match it, so the two stored plans differ by date.
        second.KDATE = QStringLiteral("20240501");
        second.PDATE = second.KDATE;
        ASSERT_TRUE(test::insertPlan(access.plans, second));
    }
    // A path inside the installed folder, the same folder every run gets as --home, so the PDFs
    // the commands write sit beside the tool's data.
    QString file(const QString& name) const { return m_folder.filePath(name); }

    test::InstalledFolder m_folder;
};

TEST_F(PrintCommands, PrintPlanWarnsAboutTextThatDoesNotFitAndStillWritesTheSheet) {
    Connections dataModule;
    ClinicStores access(dataModule);
    StoredPlan plan = samplePlan(1);
    plan.PATIENT_NO = QStringLiteral("0000000888");
    // The longest text the column holds.
    while (plan.KODO.size() < 500)
        plan.KODO += QStringLiteral("毎日三十分歩き、間食を減らして体重を記録する。");
    // The loop appends a whole 23-character sentence until the text reaches at least 500
    // characters, so it can overshoot. Starting from an empty KODO, 22 appends give 506
    // characters, and truncate cuts that back to exactly 500.
    plan.KODO.truncate(500);
    ASSERT_TRUE(test::insertPlan(access.plans, plan));
    const QString pdf = file(QStringLiteral("long.pdf"));
    const AdminRun run =
        admin({QStringLiteral("print-plan"), QStringLiteral("--patient"), QStringLiteral("0000000888"),
               QStringLiteral("--kdate"), plan.KDATE, QStringLiteral("--revision"), QStringLiteral("2"),
               QStringLiteral("--pdf"), pdf},
              m_folder.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A text that is too long is only a warning: the exit code stays 0 and the field is named on
    // the error stream, not the output stream.
    EXPECT_TRUE(run.err.contains(QStringLiteral("【②行動目標】が長いため、印刷では一部が切れます。")))
        << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(pdf).isFile());
    // The box ends with the mark that shows text was left out.
    EXPECT_TRUE(test::pdfText(pdf).contains(QChar(0x2026)));

    // A plan whose texts fit prints no warning.
    const AdminRun quiet =
        admin({QStringLiteral("print-plan"), QStringLiteral("--patient"), QStringLiteral("0000000777"),
               QStringLiteral("--kdate"), QStringLiteral("20240401"), QStringLiteral("--revision"),
               QStringLiteral("2"), QStringLiteral("--pdf"), file(QStringLiteral("short.pdf"))},
              m_folder.path());
    // The fixture's own plan for 20240401 must not warn. The check looks for a fragment of the
    // warning wording rather than the full message, so a warning about any field fails it.
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_FALSE(quiet.err.contains(QStringLiteral("切れます"))) << quiet.err.toStdString();
}

TEST_F(PrintCommands, PrintPlanWritesTheSheetOfTheRevisionAndCount) {
    const struct {
        const char* kdate;
        const char* revision;
        const char* marker; // a text only that sheet prints
    } cases[] = {
        {"20240401", "2", "初回用"},
        {"20240501", "2", "【①目標の達成状況】"},
        {"20240501", "3", "【目標の達成状況】（継続の場合のみ）"},
        {"20240401", "1", "【服薬指導】"},
    };
    // Each case pairs a plan date with a revision and looks for a text that only that sheet
    // prints. The 20240501 plan is asked for with revisions 2 and 3, and the 20240401 plan with 1
    // and 2, so both the revision and the chosen plan change the sheet.
    for (const auto& c : cases) {
        const QString pdf =
            file(QStringLiteral("plan-%1-%2.pdf").arg(QLatin1String(c.kdate), QLatin1String(c.revision)));
        const AdminRun run =
            admin({QStringLiteral("print-plan"), QStringLiteral("--patient"), QStringLiteral("0000000777"),
                   QStringLiteral("--kdate"), QLatin1String(c.kdate), QStringLiteral("--revision"),
                   QLatin1String(c.revision), QStringLiteral("--pdf"), pdf},
                  m_folder.path());
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The tool reports the path it wrote on its output stream.
        EXPECT_TRUE(run.out.contains(pdf));
        // Blanks are stripped from the extracted text, so the markers are written without spaces.
        const QString text = test::withoutBlanks(test::pdfText(pdf));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.marker))) << c.kdate << " revision " << c.revision;
        EXPECT_TRUE(text.contains(QStringLiteral("見本花子様")));
    }
}

TEST_F(PrintCommands, PrintPlanWithoutRevisionOrPdfFollowsTheSettings) {
    // The name the forms give when no --pdf is passed: patient number, name with its full-width
    // space, and kdate. All three cases write this same path, so each run must replace the file
    // for its marker check to see that case's sheet.
    const QString pdf = file(QStringLiteral("0000000777_見本　花子_20240401.pdf"));
    const struct {
        const char* version;
        const char* marker;
    } cases[] = {{"3", "【目標の達成状況】（継続の場合のみ）"}, {"2", "初回用"}, {"1", "【服薬指導】"}};
    for (const auto& c : cases) {
        // Without --revision the sheet follows this setting, which is rewritten before each run.
        // The order 3, 2, 1 makes every case differ from the one before it.
        settings::writeText(settings::data::formRevision, QLatin1String(c.version));
        const AdminRun run =
            admin({QStringLiteral("print-plan"), QStringLiteral("--patient"), QStringLiteral("0000000777"),
                   QStringLiteral("--kdate"), QStringLiteral("20240401")},
                  m_folder.path());
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The name the print forms give the PDF, in the program folder.
        ASSERT_TRUE(QFileInfo(pdf).isFile());
        EXPECT_TRUE(test::withoutBlanks(test::pdfText(pdf)).contains(QString::fromUtf8(c.marker)))
            << c.version;
    }
}

// Exit code 1 marks a run whose arguments parse but whose work fails, such as no matching plan or
// an unwritable PDF. Exit code 2 marks a usage error. The "bad revision" case names patient 1,
// which has no plan, and still exits with 2, so the revision is checked before any plan lookup.
TEST_F(PrintCommands, PrintPlanFailsWithAMessage) {
    const struct {
        const char* what;
        QStringList arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {"unknown plan",
         {QStringLiteral("--patient"), QStringLiteral("0000000777"), QStringLiteral("--kdate"),
          QStringLiteral("20200101"), QStringLiteral("--pdf"), QStringLiteral("x.pdf")},
         1,
         "計画書がありません"},
        {"unknown patient",
         {QStringLiteral("--patient"), QStringLiteral("9"), QStringLiteral("--kdate"),
          QStringLiteral("20240401")},
         1,
         "計画書がありません"},
        {"unwritable file",
         {QStringLiteral("--patient"), QStringLiteral("0000000777"), QStringLiteral("--kdate"),
          QStringLiteral("20240401"), QStringLiteral("--pdf"), QStringLiteral("/nonexistent-folder/x.pdf")},
         1,
         "PDF を書き出せませんでした"},
        {"no date", {QStringLiteral("--patient"), QStringLiteral("0000000777")}, 2, "--kdate"},
        {"bad revision",
         {QStringLiteral("--patient"), QStringLiteral("1"), QStringLiteral("--kdate"),
          QStringLiteral("20240401"), QStringLiteral("--revision"), QStringLiteral("4")},
         2,
         "--revision"},
        {"stray argument",
         {QStringLiteral("--colour"), QStringLiteral("red")},
         2,
         "知らないオプションです: --colour"},
    };
    for (const auto& c : cases) {
        const AdminRun run = admin(QStringList{QStringLiteral("print-plan")} + c.arguments, m_folder.path());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message)))
            << c.what << ": " << run.err.toStdString();
    }
    // After all cases, no x.pdf exists in the test folder, and the failed export did not create
    // the missing folder.
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("x.pdf"))));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nonexistent-folder")));
}

// For each revision, print-sample writes a one-page PDF with the sample patient's name. A PDF path
// inside a folder that does not exist gives exit code 1 and a message, and the folder is not
// created. Leaving out --revision is a usage error with exit code 2.
TEST_F(PrintCommands, PrintSampleWritesEverySheet) {
    for (int revision : {1, 2, 3}) {
        const QString pdf = file(QStringLiteral("sample-%1.pdf").arg(revision));
        const AdminRun run = admin({QStringLiteral("print-sample"), QStringLiteral("--revision"),
                                    QString::number(revision), QStringLiteral("--pdf"), pdf},
                                   m_folder.path());
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // pdfInfo returns the field as text, so the page count is compared with the string "1".
        EXPECT_EQ(test::pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
        EXPECT_TRUE(test::withoutBlanks(test::pdfText(pdf)).contains(QStringLiteral("山田太郎")));
    }
    const AdminRun bad =
        admin({QStringLiteral("print-sample"), QStringLiteral("--revision"), QStringLiteral("2"),
               QStringLiteral("--pdf"), file(QStringLiteral("missing/s.pdf"))},
              m_folder.path());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_FALSE(bad.err.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("missing"))));
    const AdminRun usage =
        admin({QStringLiteral("print-sample"), QStringLiteral("--pdf"), file(QStringLiteral("s.pdf"))},
              m_folder.path());
    EXPECT_EQ(usage.exitCode, 2);
}

} // namespace
} // namespace tesmarin

// tesmarin-admin load-master and the default master of init, run as the
// built program.

#include "MasterTestSupport.h"
#include "core/Settings.h"
#include "master/DefaultMaster.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::masterFixture;
using test::TempFolder;

// exitCode stays -1 when the program did not finish in time and is -2 when it did not exit
// normally; otherwise it is the program's own exit code.
struct AdminRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built tesmarin-admin, whose path TESMARIN_ADMIN_PATH fixes at build time, and waits up
// to 300000 ms, five minutes. On a timeout the process is killed and reaped, a non-fatal failure
// is recorded and the run comes back with exit code -1 and empty output, so the caller's own
// checks fail too.
AdminRun admin(const QStringList& arguments) {
    QProcess process;
    process.setProgram(QStringLiteral(TESMARIN_ADMIN_PATH));
    process.setArguments(arguments);
    process.start();
    AdminRun run;
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "tesmarin-admin did not finish: " << arguments.join(u' ').toStdString();
        return run;
    }
    // Both streams are read once, after the process has ended, and decoded as UTF-8.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A program folder prepared by tesmarin-admin init.
class AdminFolder {
public:
    // Runs init on a fresh temporary folder; a failed init is recorded with its error output but
    // the test goes on, and the output is kept for the default-master checks.
    AdminFolder() {
        const AdminRun init = admin({QStringLiteral("init"), QStringLiteral("--home"), folder.path()});
        EXPECT_EQ(init.exitCode, 0) << init.err.toStdString();
        initOutput = init.out;
    }
    // Every command in these tests appends this pair to point the program at this folder.
    QStringList home() const { return {QStringLiteral("--home"), folder.path()}; }

    // Row count of a master table, read through a connection of this process.
    int masterRows(const QString& table) const {
        test::ScopedProgramFolder scope(folder.path());
        Connections dataModule;
        dataModule.openMaster();
        return test::rowCount(dataModule.master(), table);
    }

    TempFolder folder;
    // Standard output of init, checked by the default-master test.
    QString initOutput;
};

// The kind and its arguments come first, the --home pair last.
AdminRun loadMaster(const AdminFolder& folder, const QStringList& arguments) {
    return admin(QStringList{QStringLiteral("load-master")} + arguments + folder.home());
}

// Each kind is loaded once onto a new installation; the printed line starts with the kind's label
// and count, and for most kinds the target table grows.
TEST(AdminLoadMaster, EverySubCommandLoadsItsFileAndPrintsTheCount) {
    AdminFolder folder;
    // Modifiers other than the default master's 8002 (a modifier load
    // inserts only).
    const QString modifiers = folder.folder.filePath(QStringLiteral("modifiers.csv"));
    // One modifier per CP932 line, so the count printed is 2.
    test::writeCp932Lines(modifiers, {QStringLiteral("0,Z,1001,,,3,亜急性,4,ｱｷｭｳｾｲ,,20020601,99999999"),
                                      QStringLiteral("0,Z,2056,,,1,右,2,ﾐｷﾞ,,20020601,99999999")});
    struct Case {
        QStringList arguments;
        QString table;
        QString printed; // the count line
    };
    // The diseases case joins --hypertension and its path with '=', and gives the other lists as
    // separate option and path, so both forms are accepted.
    const QList<Case> cases = {
        {{QStringLiteral("diseases"), masterFixture(QStringLiteral("diseases.csv")),
          QStringLiteral("--diabetes"), masterFixture(QStringLiteral("diabetes.csv")),
          QStringLiteral("--hypertension=") + masterFixture(QStringLiteral("hypertension.csv")),
          QStringLiteral("--dyslipidaemia"), masterFixture(QStringLiteral("dyslipidaemia.csv"))},
         QStringLiteral("tbl_byomei"),
         QStringLiteral("病名セット: 15 件")},
        {{QStringLiteral("modifiers"), modifiers},
         QStringLiteral("tbl_byomei"),
         QStringLiteral("修飾語セット: 2 件")},
        {{QStringLiteral("orca"), masterFixture(QStringLiteral("orca.csv"))},
         QStringLiteral("tbl_srymst"),
         QStringLiteral("ＯＲＣＡマスタセット: 7 件")},
        {{QStringLiteral("basic"), masterFixture(QStringLiteral("basic_c.csv"))},
         QStringLiteral("tbl_srymst"),
         QStringLiteral("コメントマスタセット: 3 件")},
        {{QStringLiteral("omit"), masterFixture(QStringLiteral("omit.csv"))},
         QStringLiteral("tbl_omit"),
         QStringLiteral("除外情報: 4 件")},
        {{QStringLiteral("phrases2024"), masterFixture(QStringLiteral("phrases2024.csv"))},
         QStringLiteral("TEIKEI2024"),
         QStringLiteral("定型文2024作成: 7 件")},
        {{QStringLiteral("phrases2022"), masterFixture(QStringLiteral("phrases2022.csv"))},
         QString(),
         QStringLiteral("定型文作成: 8 件")},
        {{QStringLiteral("version"), QStringLiteral("2.1.0(build:007)")},
         QStringLiteral("tbl_mstmng"),
         QStringLiteral("Version Set: 1 件")},
    };
    // Cases run in order on one folder, so later loads see what earlier ones stored. phrases2022
    // names no table, giving a before count of 0 and no row check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.first().toStdString());
        const int before = c.table.isEmpty() ? 0 : folder.masterRows(c.table);
        const AdminRun run = loadMaster(folder, c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // Only the start of standard output is checked, so the count line must come first.
        EXPECT_TRUE(run.out.startsWith(c.printed)) << run.out.toStdString();
        // The default master holds the 2024 phrases of the fixture already,
        // and a phrase is not added twice.
        if (!c.table.isEmpty() && c.table != QLatin1String("tbl_mstmng") &&
            c.table != QLatin1String("TEIKEI2024")) {
            EXPECT_GT(folder.masterRows(c.table), before);
        }
    }
    // After the last case, MasterStore reads back the loaded version string, and master.log, in
    // CP932, holds a line with the diseases file path and its count.
    test::ScopedProgramFolder scope(folder.folder.path());
    Connections dataModule;
    MasterStore master(dataModule);
    EXPECT_EQ(master.masterVersion(), QStringLiteral("2.1.0(build:007)"));
    EXPECT_EQ(master.diseaseKind(QStringLiteral("8849999")), 2);
    const QString log = test::readCp932File(folder.folder.filePath(QStringLiteral("master.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("傷病名セット ") + masterFixture(QStringLiteral("diseases.csv")) +
                             QStringLiteral(" 15件")))
        << log.toStdString();
}

// Each case names a file that does not exist, or a folder for basic; every load exits 1, names the
// path on stderr and prints no count.
TEST(AdminLoadMaster, UnreadableFileFailsAndNamesTheFile) {
    AdminFolder folder;
    const QString missing = folder.folder.filePath(QStringLiteral("傷病名マスター.csv"));
    const QList<QStringList> cases = {
        {QStringLiteral("modifiers"), missing},
        {QStringLiteral("orca"), missing},
        {QStringLiteral("basic"), missing},
        {QStringLiteral("omit"), missing},
        {QStringLiteral("phrases2022"), missing},
        {QStringLiteral("phrases2024"), missing},
        {QStringLiteral("basic"), folder.folder.path()},
        {QStringLiteral("diseases"), masterFixture(QStringLiteral("diseases.csv")),
         QStringLiteral("--diabetes"), missing, QStringLiteral("--hypertension"),
         masterFixture(QStringLiteral("hypertension.csv")), QStringLiteral("--dyslipidaemia"),
         masterFixture(QStringLiteral("dyslipidaemia.csv"))},
    };
    // Read once before all cases: with the last check it shows that no failed load stored disease
    // rows, not even the diseases case whose main file is readable and only the diabetes list is
    // missing.
    const int diseasesBefore = folder.masterRows(QStringLiteral("tbl_byomei"));
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const AdminRun run = loadMaster(folder, arguments);
        EXPECT_EQ(run.exitCode, 1);
        // The folder case is the only one without the missing file in its arguments.
        const QString named = arguments.contains(missing) ? missing : folder.folder.path();
        EXPECT_TRUE(run.err.contains(named)) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains(QStringLiteral(" 件"))) << run.out.toStdString();
    }
    EXPECT_EQ(folder.masterRows(QStringLiteral("tbl_byomei")), diseasesBefore);
}

// The fourth line breaks the constraint added below. The first two store new rows; the third
// repeats the first code and is counted as registered without adding a row, so the table grows by
// 2 while the summary says 3 registered out of 4 read.
TEST(AdminLoadMaster, FailureMidFileExitsNonZeroAndKeepsEarlierRows) {
    AdminFolder folder;
    {
        // The engine refuses code 8048 (line 4 of the file below).
        test::ScopedProgramFolder scope(folder.folder.path());
        // Opened in its own block so the constraint is in place and this connection closed before
        // the program runs.
        Connections dataModule;
        dataModule.openMaster();
        ASSERT_TRUE(dataModule.master().change(QStringLiteral(
            "ALTER TABLE \"tbl_byomei\" ADD CONSTRAINT \"TEST_NO_8048\" CHECK (\"BYOMEICD\" <> '8048')")));
    }
    const int before = folder.masterRows(QStringLiteral("tbl_byomei"));
    const QString file = folder.folder.filePath(QStringLiteral("modifiers.csv"));
    test::writeCp932Lines(file,
                          {QStringLiteral("0,Z,1001,,,3,亜急性"), QStringLiteral("0,Z,2056,,,1,右"),
                           QStringLiteral("0,Z,1001,,,3,亜急性"), QStringLiteral("0,Z,8048,,,5,の急性増悪")});
    const AdminRun run = loadMaster(folder, {QStringLiteral("modifiers"), file});
    EXPECT_EQ(run.exitCode, 1);
    // The error names the failing line, 4, and the file.
    EXPECT_TRUE(run.err.contains(QStringLiteral("4 行目"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(file)) << run.err.toStdString();
    EXPECT_EQ(folder.masterRows(QStringLiteral("tbl_byomei")), before + 2);
    // The last line says that the load stopped and how far it got.
    EXPECT_TRUE(run.err.trimmed().endsWith(QStringLiteral("中断: 3 件を登録しました（読込 4 行）")))
        << run.err.toStdString();
}

// A load of the wrong kind of file stops before anything is stored (exit 1,
// "中断" on the last line); a load that skips lines finishes (exit 0) with
// the skipped count on its last line.
TEST(AdminLoadMaster, WrongKindIsStoppedAndSkippedLinesFinish) {
    AdminFolder folder;
    const int before = folder.masterRows(QStringLiteral("tbl_byomei"));
    // The ORCA fixture is given to the modifiers kind; the error names what the file appears to
    // be.
    const AdminRun wrong =
        loadMaster(folder, {QStringLiteral("modifiers"), test::masterFixture(QStringLiteral("orca.csv"))});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(
        wrong.err.contains(QStringLiteral("ORCA の診療行為マスター（ＯＲＣＡマスタセット）のようです")))
        << wrong.err.toStdString();
    EXPECT_TRUE(wrong.err.trimmed().endsWith(QStringLiteral("中断: 何も登録していません")))
        << wrong.err.toStdString();
    EXPECT_EQ(folder.masterRows(QStringLiteral("tbl_byomei")), before);

    const QString file = folder.folder.filePath(QStringLiteral("skipped.csv"));
    // The second line has no code and is skipped; the first is stored.
    test::writeCp932Lines(file,
                          {QStringLiteral("0,Z,1001,,,3,亜急性"), QStringLiteral("0,Z,,,,1,コードなし")});
    const AdminRun skipped = loadMaster(folder, {QStringLiteral("modifiers"), file});
    EXPECT_EQ(skipped.exitCode, 0) << skipped.err.toStdString();
    EXPECT_TRUE(skipped.out.trimmed().endsWith(QStringLiteral("+ 読み飛ばし 1 行)")))
        << skipped.out.toStdString();
}

// Every kind from the fixtures, twice onto a new installation (whose default
// master already holds some of the rows): both loads succeed and the second
// leaves the same number of rows as the first.
TEST(AdminLoadMaster, EveryKindLoadsTwiceOntoANewInstallation) {
    // A second load of the same kind must leave the row count of the first. For phrases2022 the
    // rows are counted in the clinic database's TEIKEI table, not in the master.
    AdminFolder folder;
    struct Case {
        QStringList arguments;
        QString table;
        bool clinic = false;
    };
    const QList<Case> cases = {
        {{QStringLiteral("diseases"), masterFixture(QStringLiteral("diseases.csv")),
          QStringLiteral("--diabetes"), masterFixture(QStringLiteral("diabetes.csv")),
          QStringLiteral("--hypertension"), masterFixture(QStringLiteral("hypertension.csv")),
          QStringLiteral("--dyslipidaemia"), masterFixture(QStringLiteral("dyslipidaemia.csv"))},
         QStringLiteral("tbl_byomei")},
        {{QStringLiteral("modifiers"), masterFixture(QStringLiteral("modifiers.csv"))},
         QStringLiteral("tbl_byomei")},
        {{QStringLiteral("modifiers"), masterFixture(QStringLiteral("modifiers_duplicate.csv"))},
         QStringLiteral("tbl_byomei")},
        {{QStringLiteral("orca"), masterFixture(QStringLiteral("orca.csv"))}, QStringLiteral("tbl_srymst")},
        {{QStringLiteral("basic"), masterFixture(QStringLiteral("basic_s.csv"))},
         QStringLiteral("tbl_srymst")},
        {{QStringLiteral("basic"), masterFixture(QStringLiteral("basic_y.csv"))},
         QStringLiteral("tbl_srymst")},
        {{QStringLiteral("basic"), masterFixture(QStringLiteral("basic_t.csv"))},
         QStringLiteral("tbl_srymst")},
        {{QStringLiteral("basic"), masterFixture(QStringLiteral("basic_c.csv"))},
         QStringLiteral("tbl_srymst")},
        {{QStringLiteral("omit"), masterFixture(QStringLiteral("omit.csv"))}, QStringLiteral("tbl_omit")},
        {{QStringLiteral("phrases2024"), masterFixture(QStringLiteral("phrases2024.csv"))},
         QStringLiteral("TEIKEI2024")},
        {{QStringLiteral("phrases2022"), masterFixture(QStringLiteral("phrases2022.csv"))},
         QStringLiteral("TEIKEI"),
         true},
        {{QStringLiteral("version"), QStringLiteral("2.1.0(build:007)")}, QStringLiteral("tbl_mstmng")},
    };
    // Counts through masterRows, or for clinic cases opens the clinic database under the folder's
    // scope.
    const auto rows = [&folder](const Case& c) {
        if (!c.clinic)
            return folder.masterRows(c.table);
        test::ScopedProgramFolder scope(folder.folder.path());
        Connections dataModule;
        dataModule.openClinic();
        return test::rowCount(dataModule.clinic(), c.table);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const AdminRun first = loadMaster(folder, c.arguments);
        EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
        const int afterFirst = rows(c);
        // Each load leaves at least one row, also for kinds the default master already held.
        EXPECT_GT(afterFirst, 0);
        const AdminRun second = loadMaster(folder, c.arguments);
        EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
        EXPECT_EQ(rows(c), afterFirst);
    }
}

// 25000 distinct codes, M0 to M24999, both %1 in a line taking the same number. Progress goes to
// stderr at 10000 and 20000 lines, the summary to stdout with every row registered.
TEST(AdminLoadMaster, LongFilesShowProgress) {
    AdminFolder folder;
    const QString file = folder.folder.filePath(QStringLiteral("many.csv"));
    QStringList lines;
    for (int i = 0; i < 25000; ++i)
        lines.append(QStringLiteral("0,Z,M%1,,,4,修飾語%1").arg(i));
    test::writeCp932Lines(file, lines);
    const AdminRun run = loadMaster(folder, {QStringLiteral("modifiers"), file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("処理中: 10000 行"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("処理中: 20000 行"))) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("修飾語セット: 25000 件 (読込 25000 行 = 登録 25000 件")))
        << run.out.toStdString();
}

// A full-width space has no code and is skipped, 113046710 is registered, its repeat replaces it,
// and the ten-character 1130467100 is skipped as longer than 9: 4 read = 1 registered + 1 replaced
// + 0 out of scope + 2 skipped, with both skipped lines named by number on stderr.
TEST(AdminLoadMaster, SummaryCountsEveryLineOnceAndNamesTheSkippedOnes) {
    AdminFolder folder;
    const QString file = folder.folder.filePath(QStringLiteral("omit.csv"));
    test::writeCp932Lines(file, {QStringLiteral("　"), QStringLiteral("113046710"),
                                 QStringLiteral("113046710"), QStringLiteral("1130467100")});
    const AdminRun run = loadMaster(folder, {QStringLiteral("omit"), file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(
        run.out.trimmed(),
        QStringLiteral("除外情報: 4 件 (読込 4 行 = 登録 1 件 + 置換 1 件 + 対象外 0 行 + 読み飛ばし 2 行)"));
    EXPECT_TRUE(run.err.contains(QStringLiteral("読み飛ばし: 1 行目: 除外コードがありません\n"
                                                "読み飛ばし: 4 行目: 除外コードが9文字を超えています")))
        << run.err.toStdString();
}

// First the full lists load and report the hypertension kind. A second load whose hypertension
// list holds one other code would remove more than half of that kind's codes, so it is refused
// with exit 1 and nothing stored; the same arguments with --force load and exit 0.
TEST(AdminLoadMaster, ADiseaseLoadTakingMostOfAKindAwayNeedsForce) {
    AdminFolder folder;
    // The diabetes and dyslipidaemia lists are the same in every load here, so only the
    // hypertension list changes.
    const QStringList lists = {QStringLiteral("--diabetes"), masterFixture(QStringLiteral("diabetes.csv")),
                               QStringLiteral("--dyslipidaemia"),
                               masterFixture(QStringLiteral("dyslipidaemia.csv"))};
    const AdminRun first = loadMaster(folder, QStringList{QStringLiteral("diseases"),
                                                          masterFixture(QStringLiteral("diseases.csv")),
                                                          QStringLiteral("--hypertension"),
                                                          masterFixture(QStringLiteral("hypertension.csv"))} +
                                                  lists);
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains(QStringLiteral("分類 高血圧症: "))) << first.out.toStdString();

    // A hypertension list of one other code takes the kind's codes away.
    const QString other = folder.folder.filePath(QStringLiteral("高血圧症.csv"));
    test::writeCp932Lines(other, {QStringLiteral("4139007")});
    const QStringList again =
        QStringList{QStringLiteral("diseases"), masterFixture(QStringLiteral("diseases.csv")),
                    QStringLiteral("--hypertension"), other} +
        lists;
    const AdminRun refused = loadMaster(folder, again);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(
        refused.err.contains(QStringLiteral("病名の分類の半分より多くが外れるため、登録しませんでした")))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--force を付けて"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.trimmed().endsWith(QStringLiteral("中断: 何も登録していません")))
        << refused.err.toStdString();

    const AdminRun forced = loadMaster(folder, again + QStringList{QStringLiteral("--force")});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_TRUE(forced.out.contains(QStringLiteral("分類 高血圧症: "))) << forced.out.toStdString();
}

// Each mistake exits 2 with its message on stderr, and none of them changes the disease table.
// --force is refused for modifiers; in these tests only a diseases load accepts it.
TEST(AdminLoadMaster, CommandLineMistakesAreRefused) {
    AdminFolder folder;
    struct Case {
        QStringList arguments;
        QString message;
    };
    const QList<Case> cases = {
        {{}, QStringLiteral("load-master: 種類を指定してください（diseases、modifiers、")},
        {{QStringLiteral("drugs"), QStringLiteral("a.csv")},
         QStringLiteral("種類には diseases、modifiers、orca、basic、omit、phrases2022、phrases2024、version "
                        "のいずれかを指定してください（指定: drugs）")},
        {{QStringLiteral("modifiers")}, QStringLiteral("読み込むファイルを指定してください")},
        {{QStringLiteral("modifiers"), QStringLiteral("a.csv"), QStringLiteral("b.csv")},
         QStringLiteral("余分な引数があります: b.csv")},
        {{QStringLiteral("version")}, QStringLiteral("バージョン（空でない文字列）を指定してください")},
        {{QStringLiteral("version"), QStringLiteral("  ")},
         QStringLiteral("バージョンには空でない文字列を指定してください")},
        {{QStringLiteral("diseases"), masterFixture(QStringLiteral("diseases.csv")),
          QStringLiteral("--diabetes"), masterFixture(QStringLiteral("diabetes.csv"))},
         QStringLiteral("--hypertension で高血圧症ファイル（病名コードの一覧）を指定してください")},
        {{QStringLiteral("diseases"), masterFixture(QStringLiteral("diseases.csv")),
          QStringLiteral("--diabetes")},
         QStringLiteral("--diabetes の後にファイル名を指定してください")},
        {{QStringLiteral("modifiers"), QStringLiteral("a.csv"), QStringLiteral("--force")},
         QStringLiteral("知らないオプションです: --force")},
    };
    const int before = folder.masterRows(QStringLiteral("tbl_byomei"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const AdminRun run = loadMaster(folder, c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
    EXPECT_EQ(folder.masterRows(QStringLiteral("tbl_byomei")), before);
    // Help runs without --home, exits 0 and names all eight kinds.
    const AdminRun help = admin({QStringLiteral("load-master"), QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* kind :
         {"diseases", "modifiers", "orca", "basic", "omit", "phrases2022", "phrases2024", "version"})
        EXPECT_TRUE(help.out.contains(QLatin1String(kind))) << kind;
}

// The first init prints the default-master line with 5 diseases and fills the four tables; a
// second init on the same folder prints nothing of it and leaves every count as it was.
TEST(AdminInit, LoadsTheDefaultMasterOnce) {
    AdminFolder folder;
    EXPECT_TRUE(folder.initOutput.contains(QStringLiteral("標準マスター: 傷病名: 5 件")))
        << folder.initOutput.toStdString();
    const char* tables[] = {"tbl_byomei", "tbl_omit", "TEIKEI2024", "tbl_mstmng"};
    QList<int> counts;
    for (const char* table : tables) {
        counts.append(folder.masterRows(QLatin1String(table)));
        EXPECT_GT(counts.last(), 0) << table;
    }

    const AdminRun again = admin({QStringLiteral("init"), QStringLiteral("--home"), folder.folder.path()});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_FALSE(again.out.contains(QStringLiteral("標準マスター"))) << again.out.toStdString();
    for (int i = 0; i < counts.size(); ++i)
        EXPECT_EQ(folder.masterRows(QLatin1String(tables[i])), counts.at(i)) << tables[i];

    // The clinic's phrases are in place: the program's set-up finds nothing
    // to copy.
    const AdminRun upgrade =
        admin({QStringLiteral("upgrade"), QStringLiteral("--home"), folder.folder.path()});
    EXPECT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    EXPECT_EQ(upgrade.out.trimmed(), QStringLiteral("データベースは最新です"));

    // The master version after init is the one the default master declares.
    test::ScopedProgramFolder scope(folder.folder.path());
    Connections dataModule;
    MasterStore master(dataModule);
    EXPECT_EQ(master.masterVersion(), defaultmaster::version());
}

} // namespace
} // namespace tesmarin

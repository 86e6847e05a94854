// tesmarin-admin import-receipts and simulate, run as the programs they are.

#include "PdfTools.h"
#include "ReceiptTestSupport.h"
#include "core/ProgramFolder.h"
#include "db/ClinicStores.h"
#include "db/Connections.h"
#include "db/MasterRecords.h"
#include "db/MasterStore.h"
#include "receipts/SimulationYear.h"
#include "support/StoreRows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QStringDecoder>

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

struct AdminRun {
    int code = -1;
    QString out;
    QString err;
};

AdminRun admin(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(TESMARIN_ADMIN_EXE),
                  arguments + QStringList{s("--home"), ProgramFolder::path()});
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class ReceiptCommands : public ReceiptDatabaseTest {
protected:
    // The commands open the databases themselves.
    // The sample file's management line 113001810 is an excluding code of
    // the test master; without excluding codes both lifestyle receipts are
    // targets.
    ReceiptCommands() {
        for (const char* code : {"113001810", "120000710"}) {
            OmitCodeRecord omit;
            omit.SRYCD = QLatin1String(code);
            EXPECT_TRUE(test::removeOmitCode(master(), omit));
        }
        access.release();
        dataModule.closeClinic();
        dataModule.closeMaster();
    }
};

} // namespace

TEST_F(ReceiptCommands, ImportThenSimulateWritesTheListAsCsv) {
    const QString file = fixturePath(s("uke/sample_202406_shaho.UKE"));
    const AdminRun imported = admin({s("import-receipts"), file});
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString() << imported.out.toStdString();
    EXPECT_TRUE(imported.out.contains(s("読込レセプト: 3 件"))) << imported.out.toStdString();
    EXPECT_FALSE(imported.out.isEmpty()) << imported.out.toStdString();
    EXPECT_TRUE(imported.out.contains(s("登録した対象レセプト: 2 件"))) << imported.out.toStdString();
    EXPECT_TRUE(imported.out.contains(s("算定済件数: 0 件")));
    EXPECT_TRUE(imported.out.contains(s("対象件数: 2 件 (糖尿病 1, 高血圧症 1, 脂質異常症 0)")));

    const QString csv = folder.filePath(s("sim.csv"));
    const AdminRun simulated =
        admin({s("simulate"), s("202406"), s("--revision"), s("3"), s("--data-add-on"), s("--csv"), csv});
    ASSERT_EQ(simulated.code, 0) << simulated.err.toStdString();
    QFile written(csv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QStringDecoder decoder("CP932");
    const QStringList lines = QString(decoder.decode(written.readAll())).trimmed().split(s("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(1), s("A-003,髙橋　一郎,54,,高血圧症,620,50,225,0,0,410,855,\"4,450円\",-"));
    EXPECT_EQ(lines.at(2),
              s("0000012345,山田　太郎,,3割,糖尿病,720,50,225,225,79,\"1,234\",\"1,475\",\"2,410円\",720円"));

    const AdminRun filtered = admin({s("simulate"), s("202406"), s("--filter"), s("2"), s("--csv"), csv});
    ASSERT_EQ(filtered.code, 0);
    ASSERT_TRUE(written.seek(0));
    QFile again(csv);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString(decoder.decode(again.readAll())).trimmed().split(s("\r\n")).size(), 2);
}

TEST_F(ReceiptCommands, BadArgumentsAndBadFilesFailClearly) {
    EXPECT_EQ(admin({s("import-receipts")}).code, 2);
    EXPECT_EQ(admin({s("simulate"), s("2024")}).code, 2);
    EXPECT_EQ(admin({s("simulate"), s("202406"), s("--filter"), s("7"), s("--csv"), s("x.csv")}).code, 2);
    EXPECT_EQ(admin({s("simulate"), s("202406")}).code, 2); // no --csv

    const AdminRun missing = admin({s("import-receipts"), folder.filePath(s("missing.UKE"))});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(s("レセ電データを開けません。"))) << missing.err.toStdString();

    QByteArray binary(50000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919) % 251);
    const AdminRun noise = admin({s("import-receipts"), writeFile(s("noise.UKE"), binary)});
    EXPECT_EQ(noise.code, 1); // no text: refused before anything is stored
    EXPECT_TRUE(noise.err.trimmed().endsWith(s("中断: 何も登録していません（読み飛ばし 0 行）")))
        << noise.err.toStdString();
}

// Every import ends with one line that says whether it finished: exit 0 and
// "取込完了" with the skipped count when every line was stored or skipped
// with its reason, exit 1 and "中断" with how far it got when it stopped.
TEST_F(ReceiptCommands, ExitCodeAndLastLineFollowOneRuleInBothImports) {
    const QStringList skippedLines = {
        s("IR,1,13,1,1234567,,さくら内科,202407,00"),
        reLine(s("1112"), s("202406"), s("正常"), s("6001")),
        s("SY,2500015,20180401,1,,,01,"),
        reLine(s("1112"), s("202406"), s("番号なし"), QString()),
        s("SY,2500015,20180401,1,,,01,"),
    };
    const QString skipped = writeReceiptFile(s("skipped.UKE"), skippedLines);
    const QString badBytes =
        writeFile(s("bytes.UKE"), QByteArray("IR,1,13,1,1,,X,202407,00\r\nRE,\xFC\xFC\r\n"));
    const auto lastLine = [](const QString& text) { return text.trimmed().split(u'\n').last(); };
    struct Case {
        const char* command;
        QString file;
        int code;
        QString last; // of the standard output (0) or the error output (1)
    } cases[] = {
        {"import-receipts", skipped, 0,
         s("取込完了: 読込レセプト 2 件、登録した対象レセプト 1 件、読み飛ばし 1 行")},
        {"import-patients", skipped, 0, s("取込完了: レセプト 2 件、読み飛ばし 1 件、登録できず 0 件")},
        {"import-receipts", badBytes, 1, s("中断: 何も登録していません（読み飛ばし 0 行）")},
        {"import-patients", badBytes, 1, s("中断: 何も登録していません")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.file.toStdString());
        const AdminRun run = admin({QLatin1String(c.command), c.file});
        EXPECT_EQ(run.code, c.code) << run.err.toStdString();
        EXPECT_EQ(lastLine(c.code == 0 ? run.out : run.err), c.last)
            << run.out.toStdString() << run.err.toStdString();
    }
}

// Valid files without a receipt of their claim month are read whole: a file
// of one returned receipt of an earlier month stores its rows, a payer's
// empty month (IR and GO alone) stores nothing; neither writes a month
// summary, both end with exit 0 and a last line that says so and why.
TEST_F(ReceiptCommands, FilesWithoutAReceiptOfTheirMonthEndWellWithoutASummary) {
    const QString returned =
        writeReceiptFile(s("returned.UKE"), {s("IR,1,13,1,1234567,,さくら内科,202407,00"),
                                             reLine(s("1112"), s("202404"), s("返戻　一"), s("6101")),
                                             s("HO,06130012,1,2,1,800,,,"), s("SY,2500015,20180401,1,,,01,"),
                                             s("SI,13,1,113000010,,100,1,"), s("GO,1,800,99")});
    const QString empty =
        writeReceiptFile(s("empty.UKE"), {s("IR,2,13,1,1234567,,さくら内科,202407,00"), s("GO,0,0,99")});
    const QString why =
        s("。請求年月 202407 の診療分（当月または前月）のレセプトがないため、月の集計は登録して"
          "いません（返戻分のみ、または0件のファイルです）");
    struct Case {
        QString file;
        QString last;
    } cases[] = {
        {returned, s("取込完了: 読込レセプト 1 件、登録した対象レセプト 1 件、読み飛ばし 0 行") + why},
        {empty, s("取込完了: 読込レセプト 0 件、登録した対象レセプト 0 件、読み飛ばし 0 行") + why},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const AdminRun run = admin({s("import-receipts"), c.file});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.trimmed().split(u'\n').last(), c.last) << run.out.toStdString();
    }
    access.setUp();
    EXPECT_TRUE(hasTargetReceipt(s("202404"), s("6101")));
    EXPECT_TRUE(headers().isEmpty());
}

// Run without XDG_RUNTIME_DIR (from cron, a timer), the commands choose
// their runtime folder themselves: no English line of Qt on the error
// stream.
TEST_F(ReceiptCommands, NoRuntimeFolderWarningWithoutXdgRuntimeDir) {
    const QString file =
        writeReceiptFile(s("plain.UKE"), {s("IR,1,13,1,1234567,,さくら内科,202407,00"),
                                          reLine(s("1112"), s("202406"), s("通常　一"), s("6201")),
                                          s("SY,2500015,20180401,1,,,01,")});
    for (const QStringList& arguments : {QStringList{s("import-receipts"), file}, QStringList{s("--help")}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(s("XDG_RUNTIME_DIR"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TESMARIN_ADMIN_EXE),
                      arguments + QStringList{s("--home"), ProgramFolder::path()});
        ASSERT_TRUE(process.waitForFinished(120000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_FALSE(err.contains(s("XDG_RUNTIME_DIR"))) << err.toStdString();
        EXPECT_FALSE(err.contains(s("QStandardPaths"))) << err.toStdString();
    }
}

namespace {

// A small tmpfs mounted for one test (the tests run as root where they may
// mount), unmounted again at the end.
class SmallDisk {
public:
    explicit SmallDisk(const QString& path) : m_path(path) {
        QDir().mkpath(path);
        m_mounted = QProcess::execute(s("mount"),
                                      {s("-t"), s("tmpfs"), s("-o"), s("size=8m"), s("tmpfs"), path}) == 0;
    }
    ~SmallDisk() {
        if (m_mounted)
            QProcess::execute(s("umount"), {m_path});
    }
    bool mounted() const { return m_mounted; }
    // Leaves about this many bytes free.
    bool leaveFree(qint64 bytes) {
        const QStorageInfo info(m_path);
        const qint64 size = info.bytesTotal() - info.bytesAvailable() + bytes;
        return QProcess::execute(s("mount"),
                                 {s("-o"), QStringLiteral("remount,size=%1").arg(size), m_path}) == 0;
    }

private:
    QString m_path;
    bool m_mounted = false;
};

AdminRun adminAt(const QString& home, const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(TESMARIN_ADMIN_EXE), arguments + QStringList{s("--home"), home});
    EXPECT_TRUE(process.waitForFinished(300000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString writeManyReceipts(const QString& path, int first, int receipts) {
    QStringList lines = {s("IR,1,13,1,1234567,,さくら内科,202407,00")};
    for (int i = first; i < first + receipts; ++i) {
        lines.append(reLine(s("1112"), s("202406"), QStringLiteral("受診者　%1").arg(i), QString::number(i)));
        lines.append(s("SY,2500015,20180401,1,,,01,"));
        lines.append(s("SI,13,1,113000010,,100,1,"));
    }
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cp932(lines.join(s("\r\n")) + s("\r\n")));
    return path;
}

} // namespace

// The disk that holds the databases and the log fills up during an import:
// both imports stop with exit 1, the last line says "中断" and how far it
// got, and the cause is printed itself, since the log cannot be written.
TEST(ReceiptCommandsOnAFullDisk, ImportsStopNamingTheFullDisk) {
    test::TempFolder folder;
    SmallDisk disk(folder.filePath(s("disk")));
    if (!disk.mounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here (root is needed): the full-disk case is not run";
    const QString home = folder.filePath(s("disk/home"));
    ASSERT_EQ(adminAt(home, {s("init")}).code, 0);
    ASSERT_TRUE(disk.leaveFree(256 * 1024));
    const QString receipts = writeManyReceipts(folder.filePath(s("many.UKE")), 100000, 3000);
    const QString patients = writeManyReceipts(folder.filePath(s("more.UKE")), 200000, 3000);
    const auto lastLine = [](const QString& text) { return text.trimmed().split(u'\n').last(); };
    for (const auto& [command, file] :
         {std::pair{"import-receipts", receipts}, std::pair{"import-patients", patients}}) {
        SCOPED_TRACE(command);
        const AdminRun run = adminAt(home, {QLatin1String(command), file});
        EXPECT_EQ(run.code, 1) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(lastLine(run.err).startsWith(s("中断: "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(s("ディスクの空きがないか、ディスクに書き込めません")))
            << run.err.toStdString();
        // The cause itself: the database engine's answer as it gives it, or
        // the reason a file could not be written, in Japanese (whichever the
        // full disk stopped first).
        EXPECT_TRUE(run.err.contains(s("No space left on device")) ||
                    run.err.contains(s("ディスクの空きがありません")))
            << run.err.toStdString();
    }
}

namespace {

// A month's receipt file with two target receipts: chart 11 (diabetes) and
// chart 9 (hypertension).
QStringList twoReceiptMonth(const QString& month) {
    return {
        s("IR,1,13,1,1234567,,さくら内科,") + month + s(",00"),
        reLine(s("1112"), month, s("損　一"), s("11")),
        s("HO,06130012,１２,３４５,1,5000,,,"),
        s("SY,2500015,20180401,1,,,01,"),
        s("SI,13,1,113000010,,800,1,"),
        reLine(s("1112"), month, s("得　二"), s("9")),
        s("HO,06130012,１２,３４５,1,1200,,,"),
        s("SY,8840107,20180401,1,,,01,"),
        s("SI,13,1,113000010,,100,1,"),
        s("GO,2,6200,99"),
    };
}

} // namespace

TEST_F(ReceiptCommands, SimulateYearWritesTheMonthsAndNamesTheMissingOnes) {
    for (const char* month : {"202404", "202406"}) {
        const AdminRun imported =
            admin({s("import-receipts"), writeReceiptFile(s(month) + s(".UKE"), twoReceiptMonth(s(month)))});
        ASSERT_EQ(imported.code, 0) << imported.err.toStdString() << imported.out.toStdString();
    }
    const QString csv = folder.filePath(s("year.csv"));
    const AdminRun year = admin({s("simulate-year"), s("202404"), s("202406"), s("--revision"), s("2"),
                                 s("--min-months"), s("2"), s("--csv"), csv});
    ASSERT_EQ(year.code, 0) << year.err.toStdString();
    EXPECT_TRUE(year.out.contains(s("取込なし: 202405"))) << year.out.toStdString();
    EXPECT_TRUE(year.out.contains(s("対象患者数（実人数）：2人    2か月以上対象の患者：2人")))
        << year.out.toStdString();
    QFile written(csv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QStringDecoder decoder("CP932");
    const QStringList lines = QString(decoder.decode(written.readAll())).trimmed().split(s("\r\n"));
    ASSERT_EQ(lines.size(), 5); // header, three months, totals
    for (const QString& line : lines)
        EXPECT_EQ(csvFields(line).size(), csvFields(lines.first()).size()) << line.toStdString();
    EXPECT_EQ(csvFields(lines.at(2)).mid(0, 3), (QStringList{s("令和06年05月"), s("取込なし"), QString()}));
    EXPECT_EQ(csvFields(lines.at(1)).at(4), s("2"));
    EXPECT_EQ(csvFields(lines.at(4)).at(4), s("4")); // targets over the range

    const QStringList usage[] = {
        {s("simulate-year"), s("202406"), s("202404"), s("--csv"), csv}, // backwards
        {s("simulate-year"), s("202404"), s("--csv"), csv},
        {s("simulate-year"), s("202404"), s("202413"), s("--csv"), csv},
        {s("simulate-year"), s("202404"), s("202406")}, // neither --csv nor --pdf
        {s("simulate-year"), s("202404"), s("202406"), s("--min-months"), s("0"), s("--csv"), csv},
        {s("simulate-year"), s("202404"), s("202406"), s("--filter"), s("4"), s("--csv"), csv},
    };
    for (const QStringList& arguments : usage)
        EXPECT_EQ(admin(arguments).code, 2) << arguments.join(QLatin1Char(' ')).toStdString();
}

// --pdf writes the year summary's print: one page with the title, the
// range with the months' status and the conditions, the patients line, the
// table (every caption, each month's row, the missing month marked, the
// totals) and the chart below it (its axis title, the marks of the yen axis
// and the months under the bars), all as searchable text; with --csv beside
// it both files are written. Neither --csv nor --pdf is refused with the
// usage and nothing is written.
TEST_F(ReceiptCommands, SimulateYearWritesThePrintedSummaryWithItsChartAsPdf) {
    for (const char* month : {"202404", "202406"}) {
        const AdminRun imported =
            admin({s("import-receipts"), writeReceiptFile(s(month) + s(".UKE"), twoReceiptMonth(s(month)))});
        ASSERT_EQ(imported.code, 0) << imported.err.toStdString() << imported.out.toStdString();
    }
    const QString pdf = folder.filePath(s("year.pdf"));
    const QString csv = folder.filePath(s("year.csv"));

    const AdminRun refused = admin({s("simulate-year"), s("202404"), s("202406"), s("--min-months"), s("2")});
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains(
        s("--csv ファイル と --pdf ファイル の一方または両方で出力先を指定してください")))
        << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(s("[--csv ファイル] [--pdf ファイル]"))) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));

    const AdminRun year =
        admin({s("simulate-year"), s("202404"), s("202406"), s("--min-months"), s("2"), s("--pdf"), pdf});
    ASSERT_EQ(year.code, 0) << year.err.toStdString();
    EXPECT_TRUE(year.out.contains(s("の集計表とグラフを ") + pdf + s(" に書き出しました")))
        << year.out.toStdString();
    EXPECT_FALSE(QFile::exists(csv));
    EXPECT_EQ(pdfInfo(pdf, s("Pages")), s("1"));
    EXPECT_TRUE(pdfInfo(pdf, s("Title")).contains(s("年間集計令和06年04月～令和06年06月")));

    const QString text = withoutBlanks(pdfText(pdf));
    QStringList expected = {
        s("生活習慣病管理料置換えシミュレーション年間集計"),
        // (The PDF's text map gives "～" as the wave dash "〜", as in every
        // PDF the program writes in these faces.)
        s("期間：令和06年04月"),
        s("令和06年06月3か月（取込なし1か月）対象患者リスト全て"),
        s("対象患者数（実人数）：2人2か月以上対象の患者：2人"),
        s("令和06年04月"),
        s("令和06年05月取込なし"),
        s("令和06年06月"),
        s("合計"),
        s("差額（円）"),
        s("R06.04"),
        s("R06.05"),
        s("R06.06"),
    };
    for (const QString& caption : SimulationYear::summaryColumnCaptions())
        expected.append(caption.split(QLatin1Char(' ')));
    for (const QString& expectedText : expected)
        EXPECT_TRUE(text.contains(withoutBlanks(expectedText))) << expectedText.toStdString() << "\n"
                                                                << text.toStdString();

    // The rows in the table's order, each with its figures: the totals add up
    // April and June, May has none.
    const QStringList lines = pdfText(pdf).split(QLatin1Char('\n'));
    auto lineOf = [&](const QString& start) {
        for (const QString& line : lines) {
            if (line.trimmed().startsWith(start))
                return line.simplified().split(QLatin1Char(' '));
        }
        return QStringList();
    };
    const QStringList april = lineOf(s("令和06年04月"));
    const QStringList may = lineOf(s("令和06年05月"));
    const QStringList totals = lineOf(s("合計"));
    ASSERT_GE(april.size(), 5) << april.join(u'|').toStdString();
    ASSERT_GE(totals.size(), 5) << totals.join(u'|').toStdString();
    EXPECT_EQ(may, (QStringList{s("令和06年05月"), s("取込なし")}));
    // Month, receipts (2), points, targets (2); the totals row has the status
    // of the range ("取込なし1か月") before its figures.
    EXPECT_EQ(april.at(1), s("2"));
    EXPECT_EQ(april.at(3), s("2"));
    EXPECT_EQ(totals.at(1), s("取込なし1か月"));
    EXPECT_EQ(totals.at(2), s("4"));
    EXPECT_EQ(totals.at(4), s("4"));
    // The chart: its yen axis marks zero, and below the table's rows.
    EXPECT_TRUE(text.contains(s("差額（円）")));
    const QList<PdfWord> words = pdfWords(pdf);
    double totalsBottom = 0;
    double axisTop = 1e9;
    for (const PdfWord& word : words) {
        if (word.text == s("合計"))
            totalsBottom = word.box.bottom();
        if (word.text == s("R06.04"))
            axisTop = word.box.top();
    }
    EXPECT_GT(axisTop, totalsBottom);

    // Both files at once.
    QFile::remove(pdf);
    const AdminRun both =
        admin({s("simulate-year"), s("202404"), s("202406"), s("--csv"), csv, s("--pdf"), pdf});
    ASSERT_EQ(both.code, 0) << both.err.toStdString();
    EXPECT_TRUE(QFile::exists(csv));
    EXPECT_TRUE(withoutBlanks(pdfText(pdf)).contains(s("令和06年05月取込なし")));
}

// simulate writes a list only for a month whose import is complete: an
// impossible month is a usage error, a month never imported and a month
// whose import stopped before its header are refused, and no file is
// written.
TEST_F(ReceiptCommands, SimulateWritesNothingForAMonthWithoutAList) {
    const AdminRun imported =
        admin({s("import-receipts"), writeReceiptFile(s("202406.UKE"), twoReceiptMonth(s("202406")))});
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    const AdminRun secondMonth =
        admin({s("import-receipts"), writeReceiptFile(s("202404.UKE"), twoReceiptMonth(s("202404")))});
    ASSERT_EQ(secondMonth.code, 0) << secondMonth.err.toStdString();
    {
        // April's import stopped before its header: its rows stay without it.
        Connections module;
        ClinicStores clinic(module);
        ReceiptMonthRecords april;
        ASSERT_TRUE(clinic.receipts.listMonths(s("202404"), april));
        ASSERT_EQ(april.size(), 1);
        ASSERT_TRUE(test::removeReceiptMonth(clinic.receipts, april.first()));
    }
    const QString csv = folder.filePath(s("list.csv"));
    const QString pdf = folder.filePath(s("list.pdf"));
    struct Case {
        QString month;
        int code;
        QString message;
    } cases[] = {
        {s("202413"), 2,
         s("診療年月には年月を yyyymm の6桁で指定してください（1900年01月～2999年12月、指定: 202413）")},
        {s("abcdef"), 2, s("診療年月には年月を yyyymm の6桁で指定してください")},
        {s("202405"), 1, s("令和06年05月 のレセプトは取り込まれていません")},
        {s("202404"), 1, s("令和06年04月 は取込が完了していません（もう一度取り込んでください）")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month.toStdString());
        const AdminRun run = admin({s("simulate"), c.month, s("--csv"), csv, s("--pdf"), pdf});
        EXPECT_EQ(run.code, c.code);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_FALSE(QFile::exists(csv));
        EXPECT_FALSE(QFile::exists(pdf));
    }

    // The year summary marks April and leaves it out of the totals.
    const QString yearCsv = folder.filePath(s("year.csv"));
    const AdminRun year = admin({s("simulate-year"), s("202404"), s("202406"), s("--csv"), yearCsv});
    ASSERT_EQ(year.code, 0) << year.err.toStdString();
    EXPECT_TRUE(
        year.out.contains(s("取込未完了（集計に含めていません。もう一度取り込んでください）: 202404")))
        << year.out.toStdString();
    QFile written(yearCsv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QStringDecoder decoder("CP932");
    const QStringList lines = QString(decoder.decode(written.readAll())).trimmed().split(s("\r\n"));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(csvFields(lines.at(1)).mid(0, 3), (QStringList{s("令和06年04月"), s("取込未完了"), QString()}));
    EXPECT_EQ(csvFields(lines.at(4)).at(4), csvFields(lines.at(3)).at(4)); // June's targets alone
    EXPECT_EQ(csvFields(lines.at(4)).at(1), s("取込なし1か月 取込未完了1か月"));
}

// A CSV or PDF file that cannot be written is refused with the reason in
// Japanese, whatever the language of the machine's C library.
TEST_F(ReceiptCommands, SimulateNamesAnUnwritablePathInJapanese) {
    const AdminRun imported =
        admin({s("import-receipts"), writeReceiptFile(s("202406.UKE"), twoReceiptMonth(s("202406")))});
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    QFile plain(folder.filePath(s("plain.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QDir(folder.path()).mkdir(s("taken.csv"));
    struct Case {
        QString option;
        QString path;
        QString reason;
    };
    const Case cases[] = {
        {s("--csv"), s("/nonexistent/dir/x.csv"), s("ファイルまたはフォルダがありません")},
        {s("--pdf"), s("/nonexistent/dir/x.pdf"), s("ファイルまたはフォルダがありません")},
        {s("--csv"), folder.filePath(s("plain.txt/x.csv")), s("途中の名前がフォルダではありません")},
        {s("--csv"), folder.filePath(s("taken.csv")), s("同じ名前のフォルダがあります")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const AdminRun run = admin({s("simulate"), s("202406"), c.option, c.path});
        EXPECT_EQ(run.code, 1) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
        // Nothing but the path is in English (words such as "PDF" aside; Qt's
        // own note about the environment is no file error).
        QStringList lines = run.err.split(u'\n');
        lines.removeIf([](const QString& line) { return line.startsWith(s("QStandardPaths:")); });
        QString rest = lines.join(u'\n');
        rest.remove(c.path);
        EXPECT_FALSE(rest.contains(QRegularExpression(s("[A-Za-z]{4}")))) << run.err.toStdString();
    }
    // Under LANG=C the C library itself speaks English; the message does not.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(s("LANG"), s("C"));
    environment.insert(s("LC_ALL"), s("C"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESMARIN_ADMIN_EXE),
                  {s("simulate"), s("202406"), s("--csv"), s("/nonexistent/dir/x.csv"), s("--home"),
                   ProgramFolder::path()});
    ASSERT_TRUE(process.waitForFinished(300000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(err.contains(s("ファイルまたはフォルダがありません"))) << err.toStdString();
    EXPECT_FALSE(err.contains(s("No such file"))) << err.toStdString();
}

TEST_F(ReceiptCommands, SimulateWritesTheMonthsPrintedListWithEveryRow) {
    const AdminRun imported =
        admin({s("import-receipts"), writeReceiptFile(s("202406.UKE"), twoReceiptMonth(s("202406")))});
    ASSERT_EQ(imported.code, 0) << imported.err.toStdString();
    const QString pdf = folder.filePath(s("list.pdf"));
    const AdminRun run = admin({s("simulate"), s("202406"), s("--pdf"), pdf});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(pdfInfo(pdf, s("Pages")), s("1"));
    const QString text = withoutBlanks(pdfText(pdf));
    // Both rows, though none was marked, and the titles the 印刷 button prints.
    for (const char* expected : {"損一", "得二", "令和06年06月", "対象患者リスト全て外来データ提供加算なし",
                                 "生活習慣病管理料置換えシミュレーション"})
        EXPECT_TRUE(text.contains(s(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(admin({s("simulate"), s("202406"), s("--pdf")}).code, 2);
}

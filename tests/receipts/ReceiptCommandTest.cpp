// tesmarin-admin import-receipts and simulate, run as the programs they are.

#include "PdfTools.h"
#include "ReceiptTestSupport.h"
#include "core/ProgramFolder.h"
#include "db/MSTDataAccess.h"
#include "db/MasterRecords.h"

#include <QFile>
#include <QProcess>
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
            TOmit omit;
            omit.SRYCD = QLatin1String(code);
            EXPECT_TRUE(master().IFDelOmit(omit));
        }
        access.release();
        dataModule.CloseDB();
        dataModule.CloseDB2();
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
    EXPECT_EQ(noise.code, 1); // no header can be written
    EXPECT_TRUE(noise.out.contains(s("読込レセプト: 0 件"))) << noise.out.toStdString();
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
        {s("simulate-year"), s("202404"), s("202406")}, // no --csv
        {s("simulate-year"), s("202404"), s("202406"), s("--min-months"), s("0"), s("--csv"), csv},
        {s("simulate-year"), s("202404"), s("202406"), s("--filter"), s("4"), s("--csv"), csv},
    };
    for (const QStringList& arguments : usage)
        EXPECT_EQ(admin(arguments).code, 2) << arguments.join(QLatin1Char(' ')).toStdString();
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

// The master loaders on small CP932 fixture files and real embedded
// databases.

#include "master/MasterLoader.h"

#include "MasterTestSupport.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "support/StoreRows.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::masterFixture;
using test::queryInt;
using test::queryRows;
using test::rowCount;

// The fixed clock makes every load stamp RDATE and UDATE 20240603 and UTIME 093015, the values the
// expected rows compare against.
const QDateTime loadMoment(QDate(2024, 6, 3), QTime(9, 30, 15));

// Each test gets a fresh test database, a fixed clock and a loader that writes to its master and
// clinic databases.
class MasterLoad : public ::testing::Test {
protected:
    // Members are built in declaration order: db, then clock, then loader. db.master() therefore
    // exists when the loader receives it.
    MasterLoad() : clock(loadMoment), loader(db.master(), &db.clinic()) {}

    // master.log lies in the program folder and is read as CP932. Successful loads add lines to
    // it; the tests check which loads did.
    QString masterLog() const {
        return test::readCp932File(ProgramFolder::filePath(QStringLiteral("master.log")));
    }

    // The columns of one disease row: name, kind, HDATE, TKSKBN, SSKBN.
    QStringList disease(const QString& code, const QString& kind = QStringLiteral("1")) {
        // Returns seven columns in this order: BYOMEI, HDATE, TKSKBN, SSKBN, RDATE, UDATE, UTIME.
        // Later tests read index 2 as TKSKBN and index 3 as SSKBN. With no row the list is empty,
        // so value(0) gives an empty string.
        const QList<QStringList> rows =
            queryRows(db.masterConnection(),
                      QStringLiteral("SELECT \"BYOMEI\", \"HDATE\", \"TKSKBN\", \"SSKBN\", "
                                     "\"RDATE\", \"UDATE\", \"UTIME\" FROM \"tbl_byomei\" "
                                     "WHERE \"BYOMEICD\" = :sData1 AND \"KBN\" = :sData2"),
                      {{QStringLiteral("sData1"), code}, {QStringLiteral("sData2"), kind}});
        return rows.isEmpty() ? QStringList() : rows.first();
    }

    // Looks up a procedure row by its exact code, start and end. A missing row gives a default
    // record whose empty SRYCD the tests check. Otherwise findProcedure fills the record as of the
    // start day; an open start of 00000000 is asked as of 20240603, the clock's day. KANANAME and
    // SPKBN are then taken from the exact row itself.
    ProcedureRecord procedure(const QString& code, const QString& start, const QString& end) {
        const QList<QStringList> rows = queryRows(
            db.masterConnection(),
            QStringLiteral("SELECT \"KANANAME\", \"SPKBN\" FROM \"tbl_srymst\" WHERE \"SRYCD\" = :sData1 AND "
                           "\"STRDATE\" = :sData2 AND \"ENDDATE\" = :sData3"),
            {{QStringLiteral("sData1"), code},
             {QStringLiteral("sData2"), start},
             {QStringLiteral("sData3"), end}});
        ProcedureRecord record;
        if (rows.isEmpty())
            return record;
        EXPECT_TRUE(db.master().findProcedure(
            code, start == QLatin1String("00000000") ? QStringLiteral("20240603") : start, record));
        record.KANANAME = rows.first().at(0);
        record.SPKBN = rows.first().at(1).toInt();
        return record;
    }

    test::MasterDatabase db;
    FixedClock clock;
    MasterLoader loader;
};

// --- 病名セット ---

MasterLoadResult loadDiseases(MasterLoader& loader,
                              const QString& file = masterFixture(QStringLiteral("diseases.csv"))) {
    // The three kind lists are always the fixtures; only the disease file varies.
    return loader.loadDiseases(file, masterFixture(QStringLiteral("diabetes.csv")),
                               masterFixture(QStringLiteral("hypertension.csv")),
                               masterFixture(QStringLiteral("dyslipidaemia.csv")));
}

// Loads a disease file with lists of one of its codes each.
MasterLoadResult loadDiseasesWithLists(MasterLoader& loader, const QString& file, const QString& folder,
                                       const QStringList& codes) {
    // Writes one list file per code, named kind0, kind1 and so on, with the index taken before
    // each append. Code i thus goes into list i. lists.at(2) needs at least three codes.
    QStringList lists;
    for (const QString& code : codes) {
        lists.append(folder + QStringLiteral("/kind%1.csv").arg(lists.size()));
        test::writeCp932Lines(lists.last(), {code});
    }
    return loader.loadDiseases(file, lists.at(0), lists.at(1), lists.at(2));
}

// A trigger of the engine refuses the writes into the table that match the
// condition: the write that replaces a row (an insert after its delete, or
// the update of an UPDATE OR INSERT) fails as a real one does (a full disk, a
// lock, a constraint).
void refuseWrites(SqlConnection& connection, const QString& table, const QString& condition) {
    // The static counter gives each trigger a new name within the run. The exception's CREATE is
    // not checked, so a second call in the same database goes on after it fails.
    static int triggers = 0;
    const QString exception = QStringLiteral("TEST_REFUSED");
    connection.change(QStringLiteral("CREATE EXCEPTION ") + exception +
                      QStringLiteral(" 'refused by the test'"));
    // A BEFORE INSERT OR UPDATE trigger raises the exception whenever the condition on NEW holds.
    // This refuses just the matching rows and lets the rest through.
    ASSERT_TRUE(connection.change(
        QStringLiteral("CREATE TRIGGER TEST_REFUSE_%1 FOR \"%2\" BEFORE INSERT OR UPDATE AS "
                       "BEGIN IF (%3) THEN EXCEPTION %4; END")
            .arg(++triggers)
            .arg(table, condition, exception)))
        << connection.lastError().toStdString();
}

// Covers all three loaders that replace rows: diseases, excluding codes and the version row. The
// same database and loader carry from block to block.
TEST_F(MasterLoad, AFailedInsertAfterItsDeleteKeepsTheOldRowInEveryReplacingLoader) {
    SqlConnection& master = db.masterConnection();
    {
        SCOPED_TRACE("loadDiseases");
        DiseaseRecord old;
        old.BYOMEICD = QStringLiteral("8833421");
        old.KBN = QStringLiteral("1");
        old.BYOMEI = QStringLiteral("旧病名");
        ASSERT_TRUE(test::insertDisease(db.master(), old));
        refuseWrites(master, QStringLiteral("tbl_byomei"), QStringLiteral("NEW.\"BYOMEICD\" = '8833421'"));
        const MasterLoadResult result = loadDiseases(loader);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error.contains(QStringLiteral("3 行目"))) << result.error.toStdString();
        EXPECT_EQ(disease(QStringLiteral("8833421")).value(0), QStringLiteral("旧病名"));
        // The rows before the failing one are stored.
        EXPECT_EQ(disease(QStringLiteral("2500013")).value(0), QStringLiteral("糖尿病"));
        // The failed load must not leave a transaction open on the master connection.
        EXPECT_FALSE(master.hasOpenTransaction());
    }
    {
        SCOPED_TRACE("loadOmitCodes");
        OmitCodeRecord old;
        old.SRYCD = QStringLiteral("111000110");
        old.SSKBN = 2;
        ASSERT_TRUE(test::insertOmitCode(db.master(), old));
        // The old row has SSKBN 2; it survives only if the refused insert also undoes its delete.
        refuseWrites(master, QStringLiteral("tbl_omit"), QStringLiteral("NEW.\"SRYCD\" = '111000110'"));
        const QString file = db.folder().filePath(QStringLiteral("omit.csv"));
        test::writeCp932Lines(file, {QStringLiteral("111000110")});
        const MasterLoadResult result = loader.loadOmitCodes(file);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(queryInt(master, QStringLiteral("SELECT \"SSKBN\" FROM \"tbl_omit\" WHERE \"SRYCD\" = "
                                                  "'111000110'")),
                  2);
    }
    {
        SCOPED_TRACE("setMasterVersion");
        ASSERT_TRUE(loader.setMasterVersion(QStringLiteral("20240401")).ok());
        // The condition 1 = 1 refuses every write to tbl_mstmng, so the second version cannot
        // replace the first.
        refuseWrites(master, QStringLiteral("tbl_mstmng"), QStringLiteral("1 = 1"));
        EXPECT_FALSE(loader.setMasterVersion(QStringLiteral("20240601")).ok());
        MasterVersionRecord kept;
        ASSERT_TRUE(test::findVersionRow(db.master(), kept));
        EXPECT_EQ(kept.VERSION.trimmed(), QStringLiteral("20240401"));
    }
}

TEST_F(MasterLoad, DiseasesGetTheirKindAndSpecialClass) {
    // A stale modifier row of a disease code goes with the code's other rows.
    DiseaseRecord stale;
    // The stale row shares a code in diseases.csv but has kind "2". It must be deleted when that
    // code is written, and it accounts for replaced = 1.
    stale.BYOMEICD = QStringLiteral("2500013");
    stale.KBN = QStringLiteral("2");
    stale.BYOMEI = QStringLiteral("古い行");
    ASSERT_TRUE(test::insertDisease(db.master(), stale));

    const MasterLoadResult result = loadDiseases(loader);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    // Of the 15 lines, 13 are written, 1 is left out and 1 is skipped. count, which the log line
    // reports as 15件, follows the lines, not the rows written.
    EXPECT_EQ(result.lines, 15);
    EXPECT_EQ(result.count, 15);
    EXPECT_EQ(result.written, 13);
    EXPECT_EQ(result.replaced, 1); // the stale row of 2500013
    EXPECT_EQ(result.leftOut, 1);  // the "ZZZ" name
    EXPECT_EQ(result.skippedLines, QStringList{QStringLiteral("12 行目: 病名コードがありません")});
    EXPECT_EQ(result.skipped, 1);

    struct Case {
        const char* code;
        const char* name;
        const char* hdate;
        const char* tksKbn;
        int ssKbn;
    };
    const Case cases[] = {
        {"2500013", "糖尿病", "20020601", "3", 1},
        {"8840107", "２型糖尿病", "20070401", "3", 1},
        {"8833421", "高血圧症", "20020601", "3", 2},
        {"2724004", "高脂血症", "20020601", "3", 3},
        {"8849999", "糖尿病性高血圧症", "20150601", "3", 2}, // diabetes and hypertension lists: the later
                                                             // wins
        {"4139007", "狭心症", "20020601", "1", 0},
        {"5301006", "逆流性食道炎", "20020601", "2", 0},
        {"4280001", "うっ血性心不全", "20020601", "4", 0},
        {"4939004", "気管支喘息", "20020601", "5", 0},
        {"2859005", "腎性貧血", "20020601", "6", 0},
        {"4659001", "かぜ症候群", "20020601", "", 0},
        {"8830417", "髙安動脈炎", "20090601", "", 0},
        {"4779004", "アレルギー性鼻炎", "", "", 0}, // short line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(disease(QLatin1String(c.code)),
                  (QStringList{QString::fromUtf8(c.name), QLatin1String(c.hdate), QLatin1String(c.tksKbn),
                               QString::number(c.ssKbn), QStringLiteral("20240603"),
                               QStringLiteral("20240603"), QStringLiteral("093015")}));
    }
    EXPECT_TRUE(disease(QStringLiteral("7999001")).isEmpty());
    // The stale modifier row of 2500013 is gone. The total of 13 below equals written, so no extra
    // row stays.
    EXPECT_TRUE(disease(QStringLiteral("2500013"), QStringLiteral("2")).isEmpty());
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_byomei")), 13);

    // What the receipt import asks.
    DiseaseRecord found;
    ASSERT_TRUE(db.master().findDisease(QStringLiteral("8833421"), QStringLiteral("1"), found));
    EXPECT_EQ(found.SSKBN, 2);

    // The log line carries the file path, the count and a CR LF line end.
    const QString log = masterLog();
    EXPECT_TRUE(log.contains(QStringLiteral("傷病名セット ") + masterFixture(QStringLiteral("diseases.csv")) +
                             QStringLiteral(" 15件\r\n")))
        << log.toStdString();
}

// A second load replaces each code's row, so the changed name returns to the file's text and the
// row count stays 13.
TEST_F(MasterLoad, LoadingDiseasesAgainReplacesEachCode) {
    ASSERT_TRUE(loadDiseases(loader).ok());
    ASSERT_TRUE(db.masterConnection().change(
        QStringLiteral("UPDATE \"tbl_byomei\" SET \"BYOMEI\" = '変更' WHERE \"BYOMEICD\" = '2500013'")));
    const MasterLoadResult again = loadDiseases(loader);
    ASSERT_TRUE(again.ok()) << again.error.toStdString();
    EXPECT_EQ(again.written, 13);
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_byomei")), 13);
    EXPECT_EQ(disease(QStringLiteral("2500013")).value(0), QStringLiteral("糖尿病"));
}

TEST_F(MasterLoad, ADiseaseCodeMetAgainInTheFileIsReplacedByItsLaterLines) {
    // Codes new to the table: the first line of a code stores it, each
    // later line of the same code (one with a blank after the code, which
    // the engine takes for the same code) replaces it. A code whose only row
    // is a modifier loses that row. Loaded twice: the second load replaces
    // every row.
    DiseaseRecord modifier;
    modifier.BYOMEICD = QStringLiteral("7000003");
    modifier.KBN = QStringLiteral("2");
    modifier.BYOMEI = QStringLiteral("修飾語だけのコード");
    ASSERT_TRUE(test::insertDisease(db.master(), modifier));
    const QString file = db.folder().filePath(QStringLiteral("repeated.csv"));
    test::writeCp932Lines(file, {QStringLiteral("7000001,最初の病名,3,20200601"),
                                 QStringLiteral("7000002,別の病名,0,20200601"),
                                 QStringLiteral("7000001 ,二度目の病名,4,20200601"),
                                 QStringLiteral("7000003,修飾語と同じコード,0,20200601"),
                                 QStringLiteral("7000001,三度目の病名,5,20200601")});
    // The second round runs against the rows of the first, so every line then replaces a row.
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        const MasterLoadResult result = loadDiseasesWithLists(
            loader, file, db.folder().path(),
            {QStringLiteral("7000001"), QStringLiteral("7000002"), QStringLiteral("7000003")});
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(result.lines, 5);
        EXPECT_EQ(result.written, 5);
        EXPECT_EQ(result.replaced, load == 1 ? 3 : 5);
        // Three rows from five lines: "7000001 " counts as 7000001, and each later line replaces
        // rather than adds.
        EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_byomei")), 3);
        const QStringList last = disease(QStringLiteral("7000001"));
        ASSERT_EQ(last.size(), 7);
        EXPECT_EQ(last.at(0), QStringLiteral("三度目の病名"));
        // Index 3 is SSKBN, which is 1 because 7000001 is the first code and so goes into the
        // first list.
        EXPECT_EQ(last.at(2), QStringLiteral("3")); // special class 5 → 3
        EXPECT_EQ(last.at(3), QStringLiteral("1"));
        EXPECT_EQ(disease(QStringLiteral("7000002")).value(0), QStringLiteral("別の病名"));
        EXPECT_EQ(disease(QStringLiteral("7000003")).value(0), QStringLiteral("修飾語と同じコード"));
        EXPECT_TRUE(disease(QStringLiteral("7000003"), QStringLiteral("2")).isEmpty());
    }
}

TEST_F(MasterLoad, ABlankLineDoesNotEmptyTheDiseaseTable) {
    DiseaseRecord kept;
    kept.BYOMEICD = QStringLiteral("8002");
    kept.KBN = QStringLiteral("2");
    kept.BYOMEI = QStringLiteral("の疑い");
    ASSERT_TRUE(test::insertDisease(db.master(), kept));
    const QString file = db.folder().filePath(QStringLiteral("blank.csv"));
    test::writeCp932Lines(file,
                          {QStringLiteral("2500013,糖尿病,5,20020601"), QString(),
                           QStringLiteral(" ,名前だけ"), QStringLiteral("8833421,高血圧症,5,20020601")});
    // 8833421 fills both the second and third lists. The helper needs three codes, and the later
    // list decides its kind.
    const MasterLoadResult result = loadDiseasesWithLists(
        loader, file, db.folder().path(),
        {QStringLiteral("2500013"), QStringLiteral("8833421"), QStringLiteral("8833421")});
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    // Only the two coded lines are written; the blank line and the line whose code is a blank are
    // not.
    EXPECT_EQ(result.written, 2);
    // Three rows: the two diseases plus the 8002 modifier, whose code the file does not hold.
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_byomei")), 3);
    EXPECT_EQ(disease(QStringLiteral("8002"), QStringLiteral("2")).value(0), QStringLiteral("の疑い"));
}

// One unreadable list file stops the load before any row is written. The error names that file,
// and the table stays empty.
TEST_F(MasterLoad, AnUnreadableListFileLoadsNothing) {
    const QString missing = db.folder().filePath(QStringLiteral("高血圧症.csv"));
    const MasterLoadResult result = loader.loadDiseases(
        masterFixture(QStringLiteral("diseases.csv")), masterFixture(QStringLiteral("diabetes.csv")), missing,
        masterFixture(QStringLiteral("dyslipidaemia.csv")));
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(missing)) << result.error.toStdString();
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_byomei")), 0);

    // An empty path for the diabetes list is refused with an error naming the 糖尿病ファイル.
    const MasterLoadResult noList =
        loader.loadDiseases(masterFixture(QStringLiteral("diseases.csv")), QString(),
                            masterFixture(QStringLiteral("hypertension.csv")),
                            masterFixture(QStringLiteral("dyslipidaemia.csv")));
    EXPECT_TRUE(noList.error.contains(QStringLiteral("糖尿病ファイル"))) << noList.error.toStdString();
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_byomei")), 0);
    // Neither refused load writes a log line.
    EXPECT_FALSE(masterLog().contains(QStringLiteral("傷病名セット")));
}

// --- 修飾語セット ---

TEST_F(MasterLoad, ModifiersComeFromPositionsTwoAndSix) {
    // count is 4 although the file ends with an empty line after the last record.
    const MasterLoadResult result = loader.loadModifiers(masterFixture(QStringLiteral("modifiers.csv")));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    // The empty line after the last record is no line of its own.
    EXPECT_EQ(result.count, 4);
    EXPECT_EQ(result.written, 4);
    // A modifier row has an empty HDATE and TKSKBN and an SSKBN of 0, plus the clock's stamps.
    EXPECT_EQ(
        disease(QStringLiteral("8002"), QStringLiteral("2")),
        (QStringList{QStringLiteral("の疑い"), QString(), QString(), QStringLiteral("0"),
                     QStringLiteral("20240603"), QStringLiteral("20240603"), QStringLiteral("093015")}));
    EXPECT_EQ(db.master().diseaseName(QStringLiteral("8048")), QStringLiteral("の急性増悪"));
    EXPECT_EQ(db.master().diseaseName(QStringLiteral("2056")), QStringLiteral("右"));
    EXPECT_TRUE(masterLog().contains(QStringLiteral("修飾語セット ") +
                                     masterFixture(QStringLiteral("modifiers.csv")) +
                                     QStringLiteral(" 4件")));
}

TEST_F(MasterLoad, AModifierReplacesTheRowOfItsCodeAndKind) {
    // The disease row of the same code stays; the modifier row is replaced,
    // also when a later line of the file repeats the code.
    DiseaseRecord sameCode;
    sameCode.BYOMEICD = QStringLiteral("1001");
    sameCode.BYOMEI = QStringLiteral("同じコードの傷病名");
    sameCode.KBN = QStringLiteral("1");
    ASSERT_TRUE(test::insertDisease(db.master(), sameCode));
    // Copies the disease row and gives the copy kind "2", so code 1001 starts with a disease row
    // and a modifier row.
    DiseaseRecord old = sameCode;
    old.BYOMEI = QStringLiteral("古い修飾語");
    old.KBN = QStringLiteral("2");
    ASSERT_TRUE(test::insertDisease(db.master(), old));

    const QString file = masterFixture(QStringLiteral("modifiers_duplicate.csv"));
    // Two rounds with the same file. In each, the 1001 disease row is one of the five rows, so
    // four are modifiers from five written lines: the repeated code replaces its row rather than
    // adding one.
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        const MasterLoadResult result = loader.loadModifiers(file);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(result.written, 5);
        EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_byomei")), 5);
        // The modifier row of 1001 ends with the file's text, whichever line wrote it last.
        EXPECT_EQ(disease(QStringLiteral("1001"), QStringLiteral("2")).value(0), QStringLiteral("亜急性"));
        EXPECT_EQ(disease(QStringLiteral("1001"), QStringLiteral("1")).value(0),
                  QStringLiteral("同じコードの傷病名"));
    }
}

TEST_F(MasterLoad, ReplacingLoadsTakeEveryRowOfTheCodeAndCountTheReplacedOnes) {
    // A disease replaces every row of its code (a modifier of the same code
    // too); an excluding code stored twice becomes one row. Such codes take
    // a delete and an insert; every other code one statement. Loaded twice:
    // the second load replaces each row it writes.
    SqlConnection& master = db.masterConnection();
    // A modifier row under a disease code that diseases.csv holds. The disease load must delete it
    // along with the code's other rows.
    DiseaseRecord modifier;
    modifier.BYOMEICD = QStringLiteral("2500013");
    modifier.KBN = QStringLiteral("2");
    modifier.BYOMEI = QStringLiteral("同じコードの修飾語");
    ASSERT_TRUE(test::insertDisease(db.master(), modifier));
    OmitCodeRecord twice;
    twice.SRYCD = QStringLiteral("113046710");
    // The comma expression sets SSKBN before passing the record, so code 113046710 is stored
    // twice, with kinds 1 and 2.
    for (const int kind : {1, 2})
        ASSERT_TRUE(test::insertOmitCode(db.master(), (twice.SSKBN = kind, twice)));
    const QString omitFile = db.folder().filePath(QStringLiteral("omit.csv"));
    // Copied into the database folder under the name omit.csv, because loadOmitCodes takes the
    // kind from the file name.
    ASSERT_TRUE(QFile::copy(masterFixture(QStringLiteral("omit.csv")), omitFile));

    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        const MasterLoadResult diseases = loadDiseases(loader);
        ASSERT_TRUE(diseases.ok()) << diseases.error.toStdString();
        EXPECT_EQ(diseases.written, 13);
        // First load: only the code that had a modifier row was there.
        EXPECT_EQ(diseases.replaced, load == 1 ? 1 : 13);
        EXPECT_EQ(rowCount(master, QStringLiteral("tbl_byomei")), 13);
        EXPECT_TRUE(disease(QStringLiteral("2500013"), QStringLiteral("2")).isEmpty());
        EXPECT_EQ(disease(QStringLiteral("2500013")).value(0), QStringLiteral("糖尿病"));

        const MasterLoadResult omitted = loader.loadOmitCodes(omitFile);
        ASSERT_TRUE(omitted.ok()) << omitted.error.toStdString();
        // Three codes are written from the file's four lines. Two rows of the same code would
        // break the count of 1 below.
        EXPECT_EQ(omitted.written, 3);
        EXPECT_EQ(omitted.replaced, load == 1 ? 1 : 3);
        EXPECT_EQ(queryInt(master, QStringLiteral("SELECT COUNT(*) FROM \"tbl_omit\" WHERE \"SRYCD\" = "
                                                  "'113046710'")),
                  1);
        EXPECT_EQ(rowCount(master, QStringLiteral("tbl_omit")), 3);
        // Each line ends up in exactly one of written, leftOut or skipped.
        EXPECT_EQ(diseases.lines, diseases.written + diseases.leftOut + diseases.skipped);
    }

    // A refused insert in a two-statement replacement undoes its delete: the
    // disease and the modifier of the code stay as they were.
    DiseaseRecord another = modifier;
    // Adds a modifier row for 8833421. The disease row already exists from the loads, so this code
    // now needs a delete and an insert.
    another.BYOMEICD = QStringLiteral("8833421");
    ASSERT_TRUE(test::insertDisease(db.master(), another));
    ASSERT_TRUE(master.change(QStringLiteral("UPDATE \"tbl_byomei\" SET \"BYOMEI\" = '旧病名' WHERE "
                                             "\"BYOMEICD\" = '8833421' AND \"KBN\" = '1'")));
    // Only the insert of the disease row (KBN '1') is refused. The delete that comes before it
    // must be undone.
    refuseWrites(master, QStringLiteral("tbl_byomei"),
                 QStringLiteral("NEW.\"BYOMEICD\" = '8833421' AND NEW.\"KBN\" = '1'"));
    const MasterLoadResult refused = loadDiseases(loader);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error.contains(QStringLiteral("3 行目"))) << refused.error.toStdString();
    EXPECT_EQ(refused.written, 2);
    EXPECT_EQ(disease(QStringLiteral("8833421"), QStringLiteral("2")).value(0),
              QStringLiteral("同じコードの修飾語"));
    EXPECT_EQ(disease(QStringLiteral("8833421")).value(0), QStringLiteral("旧病名"));
    EXPECT_FALSE(master.hasOpenTransaction());
}

TEST_F(MasterLoad, AFailingRowEndsTheLoadAndKeepsTheRowsBeforeIt) {
    // The engine refuses line 4 (code 8048). Once with every row in one
    // transaction, once with transactions of two rows and of one row.
    ASSERT_TRUE(db.masterConnection().change(QStringLiteral(
        "ALTER TABLE \"tbl_byomei\" ADD CONSTRAINT \"TEST_NO_8048\" CHECK (\"BYOMEICD\" <> '8048')")));
    // Rows per transaction: 2000 puts all rows in one transaction; 2 and 1 commit in smaller
    // groups.
    for (const int rowsPerTransaction : {2000, 2, 1}) {
        SCOPED_TRACE(rowsPerTransaction);
        ASSERT_TRUE(test::removeDisease(db.master(), QString()));
        // Changing the transaction size changes nothing in the outcome below.
        loader.setRowsPerTransaction(rowsPerTransaction);
        const QString file = masterFixture(QStringLiteral("modifiers.csv"));
        const MasterLoadResult result = loader.loadModifiers(file);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error.contains(QStringLiteral("4 行目"))) << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(file)) << result.error.toStdString();
        // In words the clinic can read; the engine's text goes to the log.
        EXPECT_TRUE(result.error.contains(QStringLiteral("データベースのエラーです")))
            << result.error.toStdString();
        // The constraint's name must not reach the clinic's message, only SYSTEM.log.
        EXPECT_FALSE(result.error.contains(QStringLiteral("TEST_NO_8048"))) << result.error.toStdString();
        EXPECT_TRUE(
            test::readCp932File(QDir(ProgramFolder::logFolder()).filePath(QStringLiteral("SYSTEM.log")))
                .contains(QStringLiteral("TEST_NO_8048")));
        // Three rows are kept in every case. Even with 2000 rows per transaction, the rows before
        // the refused one are committed, not rolled back.
        EXPECT_EQ(result.written, 3);
        EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_byomei")), 3);
        EXPECT_FALSE(disease(QStringLiteral("2056"), QStringLiteral("2")).isEmpty());
        EXPECT_TRUE(disease(QStringLiteral("8048"), QStringLiteral("2")).isEmpty());
        EXPECT_FALSE(db.masterConnection().hasOpenTransaction());
    }
    // A failed load writes no log line.
    EXPECT_FALSE(masterLog().contains(QStringLiteral("modifiers.csv")));
}

TEST_F(MasterLoad, AFailingCommitLosesOnlyTheRowsSinceTheLastCommitAndSaysSo) {
    // The engine refuses to commit a transaction that holds code 8048 (line
    // 4). In one transaction nothing is kept; in transactions of two rows the
    // first two are.
    SqlConnection& master = db.masterConnection();
    ASSERT_TRUE(
        master.change(QStringLiteral("CREATE EXCEPTION TEST_NO_COMMIT 'commit refused by the test'")));
    // The commit trigger raises the exception whenever 8048 is in tbl_byomei at commit. Inserting
    // 8048 succeeds; only its commit fails.
    ASSERT_TRUE(master.change(QStringLiteral(
        "CREATE TRIGGER TEST_REFUSE_COMMIT ON TRANSACTION COMMIT AS BEGIN IF (EXISTS (SELECT 1 FROM "
        "\"tbl_byomei\" WHERE \"BYOMEICD\" = '8048')) THEN EXCEPTION TEST_NO_COMMIT; END")))
        << master.lastError().toStdString();
    struct Case {
        int rowsPerTransaction;
        qint64 kept;
    };
    for (const Case& c : {Case{2000, 0}, Case{2, 2}}) {
        SCOPED_TRACE(c.rowsPerTransaction);
        ASSERT_TRUE(test::removeDisease(db.master(), QString()));
        loader.setRowsPerTransaction(c.rowsPerTransaction);
        const MasterLoadResult result = loader.loadModifiers(masterFixture(QStringLiteral("modifiers.csv")));
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error.contains(QStringLiteral("4 行目までの登録を確定できません")))
            << result.error.toStdString();
        EXPECT_TRUE(
            test::readCp932File(QDir(ProgramFolder::logFolder()).filePath(QStringLiteral("SYSTEM.log")))
                .contains(QStringLiteral("commit refused by the test")));
        EXPECT_EQ(result.written, c.kept);
        EXPECT_EQ(rowCount(master, QStringLiteral("tbl_byomei")), c.kept);
        EXPECT_TRUE(disease(QStringLiteral("8048"), QStringLiteral("2")).isEmpty());
        EXPECT_FALSE(master.hasOpenTransaction());
    }
}

// --- ＯＲＣＡマスタセット ---

TEST_F(MasterLoad, OrcaProcedureMaster) {
    const QString file = masterFixture(QStringLiteral("orca.csv"));
    const MasterLoadResult result = loader.loadOrcaProcedures(file);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    // Of the 9 lines, 7 are written and 2 left out: the header and the repeated row.
    EXPECT_EQ(result.lines, 9);
    EXPECT_EQ(result.written, 7);
    EXPECT_EQ(result.leftOut, 2); // header and the repeated row
    EXPECT_EQ(result.count, 7);
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_srymst")), 7);

    // A start before 1 April 2012 is stored as that day.
    const ProcedureRecord early =
        procedure(QStringLiteral("112007410"), QStringLiteral("20120401"), QStringLiteral("20240531"));
    EXPECT_EQ(early.TNS, QStringLiteral("73"));
    EXPECT_EQ(early.GAIRAIKBN, 1);
    EXPECT_EQ(early.SRYKBN, QStringLiteral("12"));
    EXPECT_FALSE(
        procedure(QStringLiteral("112007410"), QStringLiteral("20240601"), QStringLiteral("99999999"))
            .SRYCD.isEmpty());

    // Blanks around the codes are trimmed; the name keeps its text.
    const ProcedureRecord drug =
        procedure(QStringLiteral("620008513"), QStringLiteral("20240401"), QStringLiteral("99999999"));
    EXPECT_EQ(drug.SRYCD, QStringLiteral("620008513"));
    EXPECT_EQ(drug.NAME, QStringLiteral("アムロジピン錠５ｍｇ「サワイ」"));
    EXPECT_EQ(drug.TNS, QStringLiteral("10.10"));
    EXPECT_EQ(drug.TANINAME, QStringLiteral("錠"));
    EXPECT_EQ(drug.YAKAKJNCD, QStringLiteral("2171022F1179"));
    EXPECT_EQ(drug.YKBN, 1);
    EXPECT_EQ(drug.SPKBN, 0);
    EXPECT_EQ(drug.GZKBN, 1);
    EXPECT_EQ(drug.KANANAME, QStringLiteral("ｱﾑﾛｼﾞﾋﾟﾝｼﾞｮｳ5MGｻﾜｲ"));
    EXPECT_EQ(drug.STR1, 0);
    EXPECT_EQ(drug.PKBN, 0);
    EXPECT_EQ(drug.UTIME, QStringLiteral("093015"));

    EXPECT_EQ(
        procedure(QStringLiteral("620009243"), QStringLiteral("20240401"), QStringLiteral("99999999")).SPKBN,
        1);
    // A GAIRAIKBN that is not a number, here "x", is stored as 0.
    EXPECT_EQ(procedure(QStringLiteral("160008010"), QStringLiteral("20240601"), QStringLiteral("99999999"))
                  .GAIRAIKBN,
              0); // "x" is not a number
    const ProcedureRecord cut =
        procedure(QStringLiteral("113001810"), QStringLiteral("20240601"), QStringLiteral("99999999"));
    EXPECT_EQ(cut.NAME, QStringLiteral("特定疾患療養管理料（診療所）"));
    EXPECT_EQ(cut.TNS, QString());

    EXPECT_TRUE(masterLog().contains(QStringLiteral("ORCAマスターセット ") + file + QStringLiteral(" 7件")));

    // A second load inserts nothing, because each key is already present. count becomes 0 and the
    // table keeps 7 rows.
    const MasterLoadResult again = loader.loadOrcaProcedures(file);
    ASSERT_TRUE(again.ok()) << again.error.toStdString();
    EXPECT_EQ(again.count, 0);
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_srymst")), 7);
}

// --- コメントマスタセット ---

TEST_F(MasterLoad, BasicMasterKindsFillTheirOwnColumns) {
    // Four kinds of basic master file are loaded into one table. For each, count must equal
    // written.
    for (const char* name : {"basic_s.csv", "basic_y.csv", "basic_t.csv", "basic_c.csv"}) {
        SCOPED_TRACE(name);
        const MasterLoadResult result = loader.loadBasicMaster(masterFixture(QLatin1String(name)));
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(result.count, result.written);
    }
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_srymst")), 13);
    const QString open = QStringLiteral("00000000");
    const QString end = QStringLiteral("99999999");

    // Basic master rows start at 00000000 and end at 99999999. The helper therefore asks
    // findProcedure as of 20240603.
    const ProcedureRecord visit = procedure(QStringLiteral("112007410"), open, end);
    EXPECT_EQ(visit.NAME, QStringLiteral("再診料"));
    EXPECT_EQ(visit.TNS, QStringLiteral("75"));
    EXPECT_EQ(visit.SRYKBN, QStringLiteral("11"));
    EXPECT_EQ(visit.GAIRAIKBN, 1);
    EXPECT_EQ(visit.KANANAME, QString());
    EXPECT_EQ(visit.TANINAME, QString());
    EXPECT_EQ(visit.GZKBN, 1);

    const ProcedureRecord drug = procedure(QStringLiteral("620009243"), open, end);
    EXPECT_EQ(drug.TANINAME, QStringLiteral("枚"));
    EXPECT_EQ(drug.YAKAKJNCD, QStringLiteral("2649843S2067"));
    EXPECT_EQ(drug.YKBN, 2);
    EXPECT_EQ(drug.TNS, QStringLiteral("17.10"));
    EXPECT_EQ(drug.SRYKBN, QString());
    EXPECT_EQ(drug.SPKBN, 1);
    // A short drug line leaves its missing columns empty or 0.
    const ProcedureRecord shortDrug = procedure(QStringLiteral("610406079"), open, end);
    EXPECT_EQ(shortDrug.TANINAME, QStringLiteral("錠"));
    EXPECT_EQ(shortDrug.YAKAKJNCD, QString());
    EXPECT_EQ(shortDrug.YKBN, 0);
    EXPECT_EQ(shortDrug.TNS, QString());

    EXPECT_EQ(procedure(QStringLiteral("737540000"), open, end).TANINAME, QStringLiteral("本"));

    // Comment codes: the code from three parts, embedded field columns, the
    // kana reading in full width.
    const ProcedureRecord comment = procedure(QStringLiteral("841000005"), open, end);
    EXPECT_EQ(comment.NAME, QStringLiteral("検査実施日（　　日）"));
    EXPECT_EQ(comment.KANANAME, QStringLiteral("ケンサジッシビ"));
    EXPECT_EQ(comment.STR1, 7);
    EXPECT_EQ(comment.MJIS1, 2);
    EXPECT_EQ(comment.STR2, 0);
    const ProcedureRecord twoFields = procedure(QStringLiteral("842100001"), open, end);
    EXPECT_EQ(twoFields.STR1, 6);
    EXPECT_EQ(twoFields.MJIS1, 2);
    EXPECT_EQ(twoFields.STR2, 10);
    EXPECT_EQ(twoFields.MJIS2, 2);
    // The price comes from position 11, the same position basicLine fills below.
    EXPECT_EQ(twoFields.TNS, QStringLiteral("10")); // position 11, as for every kind
    EXPECT_FALSE(procedure(QStringLiteral("810000001"), open, end).SRYCD.isEmpty());
    // 2500013 is on a line of kind "B", which loadBasicMaster does not load.
    EXPECT_TRUE(procedure(QStringLiteral("2500013"), open, end).SRYCD.isEmpty()); // kind "B" is not loaded

    ProcedureRecords comments;
    ASSERT_TRUE(test::listProceduresOn(db.master(), QStringLiteral("20240603"), comments));
    EXPECT_EQ(comments.size(), 2);
}

// Three comments are inserted on the first load.
TEST_F(MasterLoad, SecondLoadOfTheCommentMasterInsertsNothing) {
    const QString file = masterFixture(QStringLiteral("basic_c.csv"));
    const MasterLoadResult first = loader.loadBasicMaster(file);
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    EXPECT_EQ(first.count, 3);
    // Two of the three comments are priced "0": present already, they are not
    // inserted again (nor does the load fail on their keys).
    const MasterLoadResult second = loader.loadBasicMaster(file);
    ASSERT_TRUE(second.ok()) << second.error.toStdString();
    EXPECT_EQ(second.count, 0);
    EXPECT_EQ(second.written, 0);
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_srymst")), 3);
    const QString log = masterLog();
    // A load that inserts nothing still writes its log line, with 0件.
    EXPECT_TRUE(log.contains(QStringLiteral("診療マスターセット ") + file + QStringLiteral(" 3件")));
    EXPECT_TRUE(log.contains(QStringLiteral("診療マスターセット ") + file + QStringLiteral(" 0件")));
}

TEST_F(MasterLoad, BasicMasterRowOnlyWhereNoPricedRowIsValidToday) {
    // From the ORCA master: 111000110 priced 291 since 2024-06-01, 160008010
    // priced 49, 112007410 valid from 2024-06-01 at 75.
    ASSERT_TRUE(loader.loadOrcaProcedures(masterFixture(QStringLiteral("orca.csv"))).ok());
    // A price of "0" on the row valid today counts as unpriced, so the basic master may add a row
    // for 160008010.
    ASSERT_TRUE(db.masterConnection().change(
        QStringLiteral("UPDATE \"tbl_srymst\" SET \"TNS\" = '0' WHERE \"SRYCD\" = '160008010'")));
    const int before = rowCount(db.masterConnection(), QStringLiteral("tbl_srymst"));

    const MasterLoadResult result = loader.loadBasicMaster(masterFixture(QStringLiteral("basic_s.csv")));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    // Inserted: 160008010 (its valid row is priced "0") and 180000010 (no
    // row); 113001810 has an empty price on its valid row, so it is not.
    EXPECT_EQ(result.count, 2);
    // Only the two inserted rows are added; no existing row is replaced.
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_srymst")), before + 2);
    EXPECT_FALSE(
        procedure(QStringLiteral("160008010"), QStringLiteral("00000000"), QStringLiteral("99999999"))
            .SRYCD.isEmpty());
    // 111000110 has a priced ORCA row valid today, so no open-dated row is added for it.
    EXPECT_TRUE(procedure(QStringLiteral("111000110"), QStringLiteral("00000000"), QStringLiteral("99999999"))
                    .SRYCD.isEmpty());
}

// A code met again in a load into an empty procedure table (stored as it is,
// without the conditional insert's look-ups) is left out as in a load into a
// table holding rows: the first line's row stays; a row that another
// workstation stores while the load runs is met as it would be otherwise.
// (An ORCA row starting before 2012-04-01 is stored from that day.)
TEST_F(MasterLoad, CodesMetAgainInALoadKeepTheFirstRowWhetherTheTableWasEmptyOrNot) {
    const QString dir = db.folder().path();
    const QString basic = dir + QStringLiteral("/basic_again.csv");
    // Builds a 150-field basic master line of kind S. The code goes at position 2, the name at 4,
    // the price at 11, and the start and end at 86 and 87.
    auto basicLine = [](const char* code, const char* price) {
        QStringList fields(150);
        fields[0] = QStringLiteral("0");
        fields[1] = QStringLiteral("S");
        fields[2] = QString::fromLatin1(code);
        fields[4] = QStringLiteral("診療行為");
        fields[11] = QString::fromLatin1(price);
        fields[86] = QStringLiteral("20240601");
        fields[87] = QStringLiteral("99999999");
        return fields.join(u',');
    };
    // Six lines: 111000110 and 160008010 each appear twice, and the first line of each should win.
    test::writeCp932Lines(basic, {basicLine("111000110", "291"), basicLine("112007410", "75"),
                                  basicLine("111000110", "300"), basicLine("160008010", "0"),
                                  basicLine("160008010", "49"), basicLine("180000010", "60")});
    const QString orca = dir + QStringLiteral("/orca_again.csv");
    // A header line, a 2010 row that is stored from 20120401, and the 20240601 row twice, priced
    // 75 and then 80.
    test::writeCp932Lines(orca,
                          {QStringLiteral("SRYCD,YUKOSTYMD,YUKOEDYMD,SRYKBN,SRYSYUKBN,NAME,TEN,TENSIKIBETU,"
                                          "TANINAME,YKBN,GAIRAIKBN,YAKKAKJNCD,KANANAME"),
                           QStringLiteral("112007410,20100401,20240531,12,120,再診料,73,3,,0,1,,ｻｲｼﾝ"),
                           QStringLiteral("112007410,20240601,99999999,12,120,再診料,75,3,,0,1,,ｻｲｼﾝ"),
                           QStringLiteral("112007410,20240601,99999999,12,120,再診料,80,3,,0,1,,ｻｲｼﾝ")});
    const QString open = QStringLiteral("00000000");
    const QString end = QStringLiteral("99999999");
    auto price = [&](const char* code, const QString& start, const QString& until) {
        const QList<QStringList> rows = queryRows(
            db.masterConnection(),
            QStringLiteral("SELECT \"TNS\" FROM \"tbl_srymst\" WHERE \"SRYCD\" = :c AND \"STRDATE\" = :s "
                           "AND \"ENDDATE\" = :e"),
            {{QStringLiteral("c"), QString::fromLatin1(code)},
             {QStringLiteral("s"), start},
             {QStringLiteral("e"), until}});
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.first().first();
    };
    // holdsARow adds an unrelated row, 999999999, so the loader sees a table that holds rows
    // instead of an empty one.
    auto resetTable = [&](bool holdsARow) {
        ASSERT_TRUE(db.masterConnection().change(QStringLiteral("DELETE FROM \"tbl_srymst\"")));
        if (holdsARow) {
            ASSERT_TRUE(db.masterConnection().change(
                QStringLiteral("INSERT INTO \"tbl_srymst\" (\"SRYCD\", \"STRDATE\", \"ENDDATE\", \"TNS\") "
                               "VALUES ('999999999', '00000000', '99999999', '1')")));
        }
    };
    loader.setRowsPerTransaction(2);
    std::vector<MasterLoadResult> results;
    for (const bool tableHoldsARow : {false, true}) {
        SCOPED_TRACE(tableHoldsARow ? "a table holding a row" : "an empty table");
        resetTable(tableHoldsARow);
        const MasterLoadResult orcaLoad = loader.loadOrcaProcedures(orca);
        ASSERT_TRUE(orcaLoad.ok()) << orcaLoad.error.toStdString();
        // Two rows are written and two lines left out, whether or not the table was empty.
        EXPECT_EQ(orcaLoad.written, 2);
        EXPECT_EQ(orcaLoad.leftOut, 2); // the header line and the key met again
        EXPECT_EQ(price("112007410", QStringLiteral("20120401"), QStringLiteral("20240531")),
                  QStringLiteral("73"));
        // The first line's price of 75 stays; the repeated key priced 80 is left out.
        EXPECT_EQ(price("112007410", QStringLiteral("20240601"), end), QStringLiteral("75"));

        resetTable(tableHoldsARow);
        // Another workstation stores 180000010 (priced) once the first
        // transaction is committed.
        Connections other;
        // A second connection to the master stands in for another workstation.
        other.openMaster();
        loader.setProgress([&](qint64 line) {
            if (line == 3) {
                EXPECT_TRUE(other.master().change(QStringLiteral(
                    "INSERT INTO \"tbl_srymst\" (\"SRYCD\", \"STRDATE\", \"ENDDATE\", \"TNS\") "
                    "VALUES ('180000010', '00000000', '99999999', '61')")));
            }
        });
        results.push_back(loader.loadBasicMaster(basic));
        // Clears the callback, so the next round's ORCA load does not insert again.
        loader.setProgress({});
        EXPECT_EQ(price("111000110", open, end), QStringLiteral("291"));
        EXPECT_EQ(price("112007410", open, end), QStringLiteral("75"));
        // The first 160008010 line's price of "0" stays; its second line, priced 49, is left out.
        EXPECT_EQ(price("160008010", open, end), QStringLiteral("0"));
        EXPECT_EQ(price("180000010", open, end), QStringLiteral("61"));
    }
    // The outcome for the row stored meanwhile is the same for both tables.
    ASSERT_EQ(results.size(), 2u);
    // Both rounds must fail or pass alike, with the same counts and message.
    EXPECT_EQ(results[0].ok(), results[1].ok());
    EXPECT_EQ(results[0].written, results[1].written);
    EXPECT_EQ(results[0].leftOut, results[1].leftOut);
    EXPECT_EQ(results[0].error, results[1].error);
    // A snapshot of the table does not show the other workstation's row: the
    // load stops at that line, with the rows before it stored.
    EXPECT_FALSE(results[0].ok());
    EXPECT_TRUE(results[0].error.contains(QStringLiteral("6 行目を登録できません")))
        << results[0].error.toStdString();
    EXPECT_EQ(results[0].written, 3);
    EXPECT_EQ(results[0].leftOut, 2);
}

// --- 除外情報 ---

TEST_F(MasterLoad, ExcludingCodesTakeTheirKindFromTheFileName) {
    struct Case {
        const char* name;
        int kind;
    };
    // The SSKBN of every row is set by the file's name, not its content. All three names load the
    // same fixture.
    const Case cases[] = {
        {"除外情報.csv", 1},
        {"除外情報_オンライン.csv", 2},
        {"コロナ特例.csv", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = db.folder().filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(QFile::copy(masterFixture(QStringLiteral("omit.csv")), file));
        const MasterLoadResult result = loader.loadOmitCodes(file);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        // count follows the file's 4 lines, and one code appears twice, so 3 rows are written.
        EXPECT_EQ(result.count, 4);
        EXPECT_EQ(result.written, 3);
        // Each code's rows are replaced: the table holds one row per code.
        OmitCodeRecords list;
        ASSERT_TRUE(db.master().listOmitCodes(list));
        ASSERT_EQ(list.size(), 3);
        for (const OmitCodeRecord& row : list) {
            EXPECT_EQ(row.SSKBN, c.kind) << row.SRYCD.toStdString();
            EXPECT_EQ(row.RDATE, QStringLiteral("20240603"));
        }
        EXPECT_EQ(list.at(0).SRYCD, QStringLiteral("113046710"));
    }
    // Loading excluding codes writes no log line.
    EXPECT_FALSE(masterLog().contains(QStringLiteral("除外情報")));
}

// --- 定型文作成, 定型文2024作成 ---

TEST_F(MasterLoad, Phrases2022GoIntoTheClinicDatabase) {
    const QString file = masterFixture(QStringLiteral("phrases2022.csv"));
    const MasterLoadResult result = loader.loadPhrases2022(file);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    // 8 lines: 5 written, 2 skipped with their reasons, and 1 left out.
    EXPECT_EQ(result.count, 8);
    EXPECT_EQ(result.written, 5);
    // The number that is not one and the repeated key are reported; the
    // line without a phrase is left out.
    EXPECT_EQ(result.skippedLines,
              (QStringList{QStringLiteral("7 行目: 番号が数字ではありません"),
                           QStringLiteral("8 行目: 区分 tk の番号 1001 の定型文はすでに登録されています")}));
    EXPECT_EQ(result.skipped, 2);
    EXPECT_EQ(result.leftOut, 1);

    Phrase2022Records phrases;
    ASSERT_TRUE(db.clinic().phrases.list2022(phrases));
    ASSERT_EQ(phrases.size(), 5);
    EXPECT_EQ(phrases.first().TK_KBN, QStringLiteral("kl"));
    const QList<QStringList> rows =
        queryRows(db.clinicConnection(),
                  QStringLiteral("SELECT \"NAIYO\", \"RDATE\", \"RTIME\" FROM \"TEIKEI\" WHERE \"TK_KBN\" = "
                                 "'tk' AND \"TK_CD\" = 1001"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first(), (QStringList{QStringLiteral("適正体重を維持する"), QStringLiteral("20240603"),
                                         QStringLiteral("093015")}));
    EXPECT_TRUE(masterLog().contains(QStringLiteral("定型文セット ") + file + QStringLiteral(" 8件")));
}

TEST_F(MasterLoad, Phrases2024AreNumberedAfterTheHighestOfTheirPair) {
    Phrase2024Record existing;
    existing.TK_KBN = 1;
    existing.TK_KBN2 = 1;
    existing.TK_CD = 5;
    existing.NAIYO = QStringLiteral("既存の定型文");
    existing.RDATE = QStringLiteral("20240101");
    existing.RTIME = QStringLiteral("000000");
    // A phrase already at code 5 for kind 1 and subject 1, so new phrases of that pair start at 6.
    ASSERT_TRUE(test::insertPhrase2024(db.master(), existing));

    const QString file = masterFixture(QStringLiteral("phrases2024.csv"));
    const MasterLoadResult result = loader.loadPhrases2024(file);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.count, 7);
    EXPECT_EQ(result.written, 5);
    EXPECT_EQ(result.skipped, 1); // the header-like line

    Phrase2024Records phrases;
    ASSERT_TRUE(db.master().listPhrases2024(phrases));
    QStringList keys;
    for (const Phrase2024Record& p : phrases)
        keys.append(QStringLiteral("%1-%2-%3 %4 %5 %6")
                        .arg(p.TK_KBN)
                        .arg(p.TK_KBN2)
                        .arg(p.TK_CD)
                        .arg(p.NUM, p.NAIYO)
                        .arg(p.UKBN));
    // Pair 1-1 continues at 6 and 7 after the existing 5, and other pairs start at 1. The existing
    // phrase has an empty NUM, hence the double blank.
    EXPECT_EQ(keys, (QStringList{
                        QStringLiteral("1-1-5  既存の定型文 0"),
                        QStringLiteral("1-1-6 ① HbA1cが目標値まで下がった 0"),
                        QStringLiteral("1-1-7 ② HbA1cは改善傾向にある 0"),
                        QStringLiteral("2-5-1 ① 体重を3kg減らす 0"),
                        QStringLiteral("3-7-1 ① 眼底検査を年1回受ける 0"),
                        QStringLiteral("4-8-1 ① 薬を決められた時間に飲む 0"),
                    }));
    // at(1) is the first loaded phrase, 1-1-6, stamped with the clock's day and time.
    EXPECT_EQ(phrases.at(1).RDATE, QStringLiteral("20240603"));
    EXPECT_EQ(phrases.at(1).RTIME, QStringLiteral("093015"));
    EXPECT_TRUE(masterLog().contains(QStringLiteral("定型文2024セット ") + file + QStringLiteral(" 7件")));
}

// --- Version Set ---

TEST_F(MasterLoad, VersionReplacesTheRow) {
    // The blanks around the version are trimmed before it is stored.
    const MasterLoadResult result = loader.setMasterVersion(QStringLiteral("  2.0.0(build:001)  "));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(db.master().masterVersion(), QStringLiteral("2.0.0(build:001)"));
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_mstmng")), 1);
    MasterVersionRecord row;
    ASSERT_TRUE(test::findVersionRow(db.master(), row));
    EXPECT_EQ(row.UDATE, QStringLiteral("20240603"));
    EXPECT_EQ(row.UTIME, QStringLiteral("093015"));

    // A version too long for its column keeps the old row.
    const MasterLoadResult tooLong = loader.setMasterVersion(QString(60, QLatin1Char('9')));
    EXPECT_FALSE(tooLong.ok());
    EXPECT_EQ(db.master().masterVersion(), QStringLiteral("2.0.0(build:001)"));
}

// --- Files that cannot be read, malformed lines, long files ---

TEST_F(MasterLoad, EveryLoaderNamesAFileItCannotOpenAndLoadsNothing) {
    const QString missing = db.folder().filePath(QStringLiteral("ない.csv"));
    const std::function<MasterLoadResult()> loads[] = {
        [&] { return loadDiseases(loader, missing); },
        [&] { return loader.loadModifiers(missing); },
        [&] { return loader.loadOrcaProcedures(missing); },
        [&] { return loader.loadBasicMaster(missing); },
        [&] { return loader.loadOmitCodes(missing); },
        [&] { return loader.loadPhrases2022(missing); },
        [&] { return loader.loadPhrases2024(missing); },
        [&] { return loader.loadModifiers(db.folder().path()); }, // a folder
    };
    for (const auto& load : loads) {
        const MasterLoadResult result = load();
        EXPECT_FALSE(result.ok());
        // The error names whichever path was given: the missing file or the folder.
        EXPECT_TRUE(result.error.contains(missing) || result.error.contains(db.folder().path()))
            << result.error.toStdString();
        EXPECT_EQ(result.written, 0);
    }
    // No table in either database gains a row, and no master.log is created.
    for (const char* table : {"tbl_byomei", "tbl_srymst", "tbl_omit", "TEIKEI2024"})
        EXPECT_EQ(rowCount(db.masterConnection(), QLatin1String(table)), 0) << table;
    EXPECT_EQ(rowCount(db.clinicConnection(), QStringLiteral("TEIKEI")), 0);
    EXPECT_FALSE(QFile::exists(ProgramFolder::filePath(QStringLiteral("master.log"))));
}

TEST_F(MasterLoad, MalformedLinesAreSkippedOrStoredAsText) {
    const QString file = db.folder().filePath(QStringLiteral("malformed.csv"));
    QByteArray bytes;
    bytes += "0,Z,1001,,,3,\x88\x9f\x8b\x7d\x90\xab\r\n";      // 亜急性
    const char binary[] = "0,Z,1002,,,3,\x00\x01\x7f\x1b\r\n"; // control bytes, NUL too
    bytes += QByteArray(binary, sizeof(binary) - 1);
    bytes += "0,Z,1003" + QByteArray(",x").repeated(100000) + "\r\n"; // 100,000 fields, 200 KB
    bytes += "0,Z,1004,,,3," + QByteArray(1024 * 1024, 'A') + "\r\n"; // a 1 MB name
    bytes += "0,Z,10050000000000,,,3,long code\r\n";
    bytes += "0,Z,1006,,,3,\x82\xcc\x8b\x5e\x82\xa2\r\n"; // の疑い
    test::writeFileBytes(file, bytes);

    const MasterLoadResult result = loader.loadModifiers(file);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    // Six lines: 1001, 1002 and 1006 are written; the two over-long lines and the long code are
    // skipped.
    EXPECT_EQ(result.lines, 6);
    EXPECT_EQ(result.written, 3);
    // Lines longer than the reader's cap are passed over whatever they hold.
    EXPECT_EQ(result.skippedLines,
              (QStringList{
                  QStringLiteral("3 行目: 1 行が長すぎます (65536 バイトを超えています)"),
                  QStringLiteral("4 行目: 1 行が長すぎます (65536 バイトを超えています)"),
                  QStringLiteral("5 行目: 修飾語コードが10文字を超えています"),
              }));
    EXPECT_EQ(result.skipped, 3);

    EXPECT_EQ(db.master().diseaseName(QStringLiteral("1001")), QStringLiteral("亜急性"));
    EXPECT_EQ(db.master().diseaseName(QStringLiteral("1006")), QStringLiteral("の疑い"));
    // The control bytes of 1002 are stored as the characters the decoder gives, not dropped.
    const QString stored = db.master().diseaseName(QStringLiteral("1002"));
    // Stored as the text the file's bytes decode to.
    QStringDecoder decoder("CP932", QStringConverter::Flag::Stateless);
    const QString expected = decoder.decode(QByteArray("\x00\x01\x7f\x1b", 4));
    EXPECT_EQ(stored.size(), expected.size());
    EXPECT_EQ(stored, expected);
}

TEST_F(MasterLoad, LongFilesAreWrittenInSeveralTransactions) {
    const QString file = db.folder().filePath(QStringLiteral("many.csv"));
    QStringList lines;
    // 5003 lines make five transactions of 1000 rows and one of 3.
    for (int i = 0; i < 5003; ++i)
        lines.append(QStringLiteral("%1,病名%2,5,20240601").arg(1000000 + i).arg(i));
    test::writeCp932Lines(file, lines);
    QList<qint64> progress;
    // The callback gets each line's number as the load passes it.
    loader.setProgress([&](qint64 done) { progress.append(done); });
    loader.setRowsPerTransaction(1000);

    const MasterLoadResult result = loadDiseasesWithLists(
        loader, file, db.folder().path(),
        {QStringLiteral("1000000"), QStringLiteral("1000001"), QStringLiteral("1000002")});
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.written, 5003);
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_byomei")), 5003);
    EXPECT_FALSE(db.masterConnection().hasOpenTransaction());
    // One call per line, from 1 to 5003, never going backwards.
    ASSERT_EQ(progress.size(), 5003);
    EXPECT_EQ(progress.first(), 1);
    EXPECT_EQ(progress.last(), 5003);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(MasterLoad, ClosedMasterDatabaseIsReportedNotLoaded) {
    // With the master closed, every load must fail, and the error must name the master database.
    db.master().close();
    const MasterLoadResult result = loader.loadModifiers(masterFixture(QStringLiteral("modifiers.csv")));
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(QStringLiteral("マスターデータベース"))) << result.error.toStdString();
    // setMasterVersion fails the same way on a closed database.
    EXPECT_FALSE(loader.setMasterVersion(QStringLiteral("3.0.0")).ok());
}

} // namespace
} // namespace tesmarin

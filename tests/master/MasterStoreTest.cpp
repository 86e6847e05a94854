// The master database store on a real embedded master database.

#include "MasterTestSupport.h"
#include "db/DbError.h"
#include "db/Installation.h"
#include "support/StoreRows.h"

#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::MasterDatabase;
using test::queryInt;
using test::rowCount;

// Builds a DiseaseRecord whose dates and TKSKBN are fixed, so tests vary only the key (code and
// KBN), the name and SSKBN. These fixed values are what DiseaseIsFoundByCodeAndKindWithAllColumns
// expects back after a round trip.
DiseaseRecord byomei(const QString& code, const QString& kind, const QString& name, int ssKbn) {
    DiseaseRecord record;
    record.BYOMEICD = code;
    record.BYOMEI = name;
    record.KBN = kind;
    record.HDATE = QStringLiteral("20020601");
    record.TKSKBN = QStringLiteral("3");
    record.SSKBN = ssKbn;
    record.RDATE = QStringLiteral("20240601");
    record.UDATE = QStringLiteral("20240602");
    record.UTIME = QStringLiteral("093015");
    return record;
}

// Builds a ProcedureRecord with NAME set to a fixed prefix plus the code, so procedureName can be
// checked by rebuilding it from the code. The caller sets the validity period and TNS. KANANAME
// and SPKBN are filled here, yet ProcedureReadFillsEveryFieldButKanaAndSpecialKind expects them
// back empty and 0. STR2 and MJIS2 are left as constructed.
ProcedureRecord sryMst(const QString& code, const QString& start, const QString& end, const QString& price) {
    ProcedureRecord record;
    record.SRYCD = code;
    record.STRDATE = start;
    record.ENDDATE = end;
    record.NAME = QStringLiteral("名称") + code;
    record.KANANAME = QStringLiteral("ﾒｲｼｮｳ");
    record.TANINAME = QStringLiteral("回");
    record.TNS = price;
    record.YAKAKJNCD = QStringLiteral("2649843S2067");
    record.SRYKBN = QStringLiteral("13");
    record.GAIRAIKBN = 1;
    record.GZKBN = 1;
    record.YKBN = 2;
    record.SPKBN = 1;
    record.STR1 = 7;
    record.MJIS1 = 2;
    record.STR5 = 30;
    record.MJIS5 = 4;
    record.RDATE = QStringLiteral("20240601");
    record.UDATE = QStringLiteral("20240601");
    record.UTIME = QStringLiteral("120000");
    return record;
}

// Each TEST_F gets a new fixture object and so a new MasterDatabase. The insertCommitted overloads
// insert outside any Transaction, so the row is committed before the test reads it. A failed
// insert records a fatal failure through ASSERT_TRUE, which returns from the helper only.
class MasterStoreTest : public ::testing::Test {
protected:
    void insertCommitted(const DiseaseRecord& record) {
        ASSERT_TRUE(test::insertDisease(db.master(), record));
    }
    void insertCommitted(const ProcedureRecord& record) {
        ASSERT_TRUE(test::insertProcedure(db.master(), record));
    }

    // VersionRow shows that this database starts out holding one version row.
    MasterDatabase db;
};

// Writes every DiseaseRecord column through insertDisease and reads it back with findDisease,
// which is keyed by BYOMEICD together with KBN.
TEST_F(MasterStoreTest, DiseaseIsFoundByCodeAndKindWithAllColumns) {
    insertCommitted(byomei(QStringLiteral("2500013"), QStringLiteral("1"), QStringLiteral("糖尿病"), 1));

    DiseaseRecord found;
    ASSERT_TRUE(db.master().findDisease(QStringLiteral("2500013"), QStringLiteral("1"), found));
    EXPECT_EQ(found.BYOMEICD, QStringLiteral("2500013"));
    EXPECT_EQ(found.BYOMEI, QStringLiteral("糖尿病"));
    EXPECT_EQ(found.KBN, QStringLiteral("1"));
    EXPECT_EQ(found.HDATE, QStringLiteral("20020601"));
    EXPECT_EQ(found.TKSKBN, QStringLiteral("3"));
    EXPECT_EQ(found.SSKBN, 1);
    EXPECT_EQ(found.RDATE, QStringLiteral("20240601"));
    EXPECT_EQ(found.UDATE, QStringLiteral("20240602"));
    EXPECT_EQ(found.UTIME, QStringLiteral("093015"));

    // The same code as a modifier is another row: not found, record untouched.
    DiseaseRecord untouched;
    // Pre-sets a field so the test can show that a miss leaves the output record as it was instead
    // of clearing it.
    untouched.BYOMEI = QStringLiteral("前の値");
    EXPECT_FALSE(db.master().findDisease(QStringLiteral("2500013"), QStringLiteral("2"), untouched));
    EXPECT_EQ(untouched.BYOMEI, QStringLiteral("前の値"));
    EXPECT_TRUE(untouched.BYOMEICD.isEmpty());
}

// Code 8002 is inserted as KBN "2" first and then "1", while 8833421 goes in as "1" first and then
// "2". Each lookup still returns one fixed kind, so the choice does not follow insertion order.
// Per the test name, it follows the length of the code: four characters pick the KBN "2" name and
// seven pick the KBN "1" name.
TEST_F(MasterStoreTest, NameLookupChoosesTheKindByTheLengthOfTheCode) {
    insertCommitted(byomei(QStringLiteral("8002"), QStringLiteral("2"), QStringLiteral("の疑い"), 0));
    insertCommitted(byomei(QStringLiteral("8002"), QStringLiteral("1"), QStringLiteral("病名の行"), 0));
    insertCommitted(byomei(QStringLiteral("8833421"), QStringLiteral("1"), QStringLiteral("高血圧症"), 2));
    insertCommitted(byomei(QStringLiteral("8833421"), QStringLiteral("2"), QStringLiteral("修飾語の行"), 0));

    struct Case {
        QString code;
        QString name;
    };
    // " 8002 " has padding but expects the same name as "8002", so the code is trimmed before it
    // is used. An unknown code and an empty code both give an empty QString.
    const Case cases[] = {
        {QStringLiteral("8002"), QStringLiteral("の疑い")},
        {QStringLiteral(" 8002 "), QStringLiteral("の疑い")},
        {QStringLiteral("8833421"), QStringLiteral("高血圧症")},
        {QStringLiteral("9999999"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        // All cases share one EXPECT, so the trace labels any failure with the code that caused
        // it.
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(db.master().diseaseName(c.code), c.name);
    }
}

// diseaseKind returns a code's SSKBN. The cases are a KBN "1" row, a code present only as KBN "2",
// a row with NULL SSKBN and a missing code. The last two fall back to 0.
TEST_F(MasterStoreTest, LifestyleKindOfACode) {
    insertCommitted(byomei(QStringLiteral("2724004"), QStringLiteral("1"), QStringLiteral("高脂血症"), 3));
    DiseaseRecord modifierOnly =
        byomei(QStringLiteral("8048"), QStringLiteral("2"), QStringLiteral("の急性増悪"), 2);
    insertCommitted(modifierOnly);
    // Raw SQL through masterConnection leaves SSKBN NULL, which byomei cannot do because it always
    // writes an int.
    ASSERT_TRUE(
        db.masterConnection().change(QStringLiteral("INSERT INTO \"tbl_byomei\" (\"BYOMEICD\", \"BYOMEI\", "
                                                    "\"KBN\") VALUES ('4659001', 'かぜ症候群', '1')")));

    EXPECT_EQ(db.master().diseaseKind(QStringLiteral("2724004")), 3);
    EXPECT_EQ(db.master().diseaseKind(QStringLiteral("8048")), 2);    // present only as a modifier
    EXPECT_EQ(db.master().diseaseKind(QStringLiteral("4659001")), 0); // SSKBN null
    EXPECT_EQ(db.master().diseaseKind(QStringLiteral("0000000")), 0);
}

// Checks that insertDisease joins a Transaction already open on the connection instead of
// committing on its own.
TEST_F(MasterStoreTest, DiseaseInsertIsPartOfTheCallersUnit) {
    const DiseaseRecord record =
        byomei(QStringLiteral("2500013"), QStringLiteral("1"), QStringLiteral("糖尿病"), 1);
    DiseaseRecord found;
    {
        // The unit is opened on the same connection the store writes through, so the store's
        // insert runs inside it.
        Transaction unit(db.masterConnection());
        ASSERT_TRUE(test::insertDisease(db.master(), record));
        EXPECT_TRUE(db.masterConnection().hasOpenTransaction());
    } // not committed
    // Leaving the scope ends the unit without a commit, so the row inserted inside it is gone.
    EXPECT_FALSE(db.masterConnection().hasOpenTransaction());
    EXPECT_FALSE(db.master().findDisease(QStringLiteral("2500013"), QStringLiteral("1"), found));

    // Outside a unit the insert is committed at once.
    ASSERT_TRUE(test::insertDisease(db.master(), record));
    EXPECT_FALSE(db.masterConnection().hasOpenTransaction());
    EXPECT_TRUE(db.master().findDisease(QStringLiteral("2500013"), QStringLiteral("1"), found));

    // A duplicate key raises instead of returning false and leaves no unit open.
    EXPECT_THROW(test::insertDisease(db.master(), record), DbError);
    EXPECT_FALSE(db.masterConnection().hasOpenTransaction());
    // The count is still 1, so the failed duplicate added nothing.
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_byomei")), 1);
}

// removeDisease deletes by code alone, so both KBN rows of 8002 go in one call. An unmatched code
// still returns true, and an empty code deletes every row.
TEST_F(MasterStoreTest, DiseaseDeleteTakesBothKindsOrEverything) {
    insertCommitted(byomei(QStringLiteral("8002"), QStringLiteral("1"), QStringLiteral("a"), 0));
    insertCommitted(byomei(QStringLiteral("8002"), QStringLiteral("2"), QStringLiteral("の疑い"), 0));
    insertCommitted(byomei(QStringLiteral("2500013"), QStringLiteral("1"), QStringLiteral("糖尿病"), 1));
    insertCommitted(byomei(QStringLiteral("8833421"), QStringLiteral("1"), QStringLiteral("高血圧症"), 2));

    // The table holds four rows: two for 8002 and one each for 2500013 and 8833421. Removing 8002
    // leaves 2.
    ASSERT_TRUE(test::removeDisease(db.master(), QStringLiteral("8002")));
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_byomei")), 2);
    // A delete that matches no row still counts as success.
    ASSERT_TRUE(test::removeDisease(db.master(), QStringLiteral("0000000")));
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_byomei")), 2);

    ASSERT_TRUE(test::removeDisease(db.master(), QString()));
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_byomei")), 0);
}

// Code 112007410 has two back-to-back periods, and 113001810 has one that has closed. The cases
// probe each edge to show that STRDATE and ENDDATE are both inclusive.
TEST_F(MasterStoreTest, ProcedureIsValidFromItsFirstToItsLastDay) {
    insertCommitted(sryMst(QStringLiteral("112007410"), QStringLiteral("20220401"),
                           QStringLiteral("20240531"), QStringLiteral("73")));
    insertCommitted(sryMst(QStringLiteral("112007410"), QStringLiteral("20240601"),
                           QStringLiteral("99999999"), QStringLiteral("75")));
    insertCommitted(sryMst(QStringLiteral("113001810"), QStringLiteral("20220401"),
                           QStringLiteral("20240531"), QStringLiteral("225")));

    struct Case {
        const char* code;
        const char* date;
        bool found;
        const char* price; // TNS, or what procedurePrice gives
    };
    // Dates are eight-digit strings. For example, 20240531 falls in the first period (20220401 to
    // 20240531, TNS 73) and 20240601 in the second (TNS 75), so each boundary day belongs to
    // exactly one row.
    const Case cases[] = {
        {"112007410", "20220331", false, "0"}, // the day before the first row
        {"112007410", "20220401", true, "73"}, // first day
        {"112007410", "20240531", true, "73"}, // last day
        {"112007410", "20240601", true, "75"}, // first day of the next period
        {"112007410", "29991231", true, "75"},
        {"113001810", "20240601", false, "0"}, // the day after the last day
        {"999999999", "20240601", false, "0"}, // unknown code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.date);
        const QString code = QLatin1String(c.code);
        const QString date = QLatin1String(c.date);
        ProcedureRecord record;
        // This marker must survive whether or not a row is found, which shows that findProcedure
        // never writes KANANAME.
        record.KANANAME = QStringLiteral("そのまま");
        EXPECT_EQ(db.master().findProcedure(code, date, record), c.found);
        // With no matching row, procedurePrice gives "0", while procedureName gives an empty
        // string.
        EXPECT_EQ(test::procedurePrice(db.master(), code, date), QLatin1String(c.price));
        EXPECT_EQ(db.master().procedureName(code, date), c.found ? QStringLiteral("名称") + code : QString());
        EXPECT_EQ(record.KANANAME, QStringLiteral("そのまま"));
        if (c.found) {
            EXPECT_EQ(record.TNS, QLatin1String(c.price));
            // Comparing plain strings orders dates correctly here only because both sides are
            // fixed-width eight-digit values.
            EXPECT_LE(record.STRDATE, date);
            EXPECT_GE(record.ENDDATE, date);
        }
    }
}

// Every field written by sryMst comes back as written, except KANANAME and SPKBN, which return
// empty and 0.
TEST_F(MasterStoreTest, ProcedureReadFillsEveryFieldButKanaAndSpecialKind) {
    // A period from 00000000 to 99999999 covers any eight-digit date.
    insertCommitted(sryMst(QStringLiteral("620009243"), QStringLiteral("00000000"),
                           QStringLiteral("99999999"), QStringLiteral("17.10")));
    ProcedureRecord record;
    ASSERT_TRUE(db.master().findProcedure(QStringLiteral("620009243"), QStringLiteral("20240601"), record));
    EXPECT_EQ(record.SRYCD, QStringLiteral("620009243"));
    EXPECT_EQ(record.STRDATE, QStringLiteral("00000000"));
    EXPECT_EQ(record.ENDDATE, QStringLiteral("99999999"));
    EXPECT_EQ(record.NAME, QStringLiteral("名称620009243"));
    EXPECT_EQ(record.KANANAME, QString());
    EXPECT_EQ(record.TANINAME, QStringLiteral("回"));
    // TNS comes back as text, so the trailing zero in "17.10" is kept.
    EXPECT_EQ(record.TNS, QStringLiteral("17.10"));
    EXPECT_EQ(record.YAKAKJNCD, QStringLiteral("2649843S2067"));
    EXPECT_EQ(record.SRYKBN, QStringLiteral("13"));
    EXPECT_EQ(record.GAIRAIKBN, 1);
    EXPECT_EQ(record.GZKBN, 1);
    EXPECT_EQ(record.YKBN, 2);
    EXPECT_EQ(record.SPKBN, 0);
    EXPECT_EQ(record.STR1, 7);
    EXPECT_EQ(record.MJIS1, 2);
    EXPECT_EQ(record.STR5, 30);
    EXPECT_EQ(record.MJIS5, 4);
    EXPECT_EQ(record.RDATE, QStringLiteral("20240601"));
    EXPECT_EQ(record.UTIME, QStringLiteral("120000"));
}

// A stored empty price reads back as an empty QString. A stored "0" reads back as "0", the same
// result an unmatched code gave in the validity test.
TEST_F(MasterStoreTest, PriceOfARowPricedZeroIsZeroAndOfAnEmptyPriceIsEmpty) {
    insertCommitted(sryMst(QStringLiteral("180000010"), QStringLiteral("00000000"),
                           QStringLiteral("99999999"), QStringLiteral("0")));
    insertCommitted(sryMst(QStringLiteral("810000001"), QStringLiteral("00000000"),
                           QStringLiteral("99999999"), QString()));
    EXPECT_EQ(test::procedurePrice(db.master(), QStringLiteral("180000010"), QStringLiteral("20240601")),
              QStringLiteral("0"));
    EXPECT_EQ(test::procedurePrice(db.master(), QStringLiteral("810000001"), QStringLiteral("20240601")),
              QString());
}

TEST_F(MasterStoreTest, CommentListHoldsTheCommentCodesValidOnTheDate) {
    ProcedureRecords none;
    // On an empty table, listProceduresOn returns false and adds nothing to the list.
    EXPECT_FALSE(test::listProceduresOn(db.master(), QStringLiteral("20240401"), none));
    EXPECT_TRUE(none.isEmpty());

    // Of these five rows, only 840000005 is expected on 20240401. The rows for 111000110 and
    // 830100001 are valid on that date but are not listed, so the listing filters on the code as
    // well. Row 842100001 starts later and 850100001 has already ended.
    insertCommitted(sryMst(QStringLiteral("111000110"), QStringLiteral("00000000"),
                           QStringLiteral("99999999"), QStringLiteral("291")));
    insertCommitted(sryMst(QStringLiteral("830100001"), QStringLiteral("00000000"),
                           QStringLiteral("99999999"), QStringLiteral("0")));
    insertCommitted(sryMst(QStringLiteral("840000005"), QStringLiteral("00000000"),
                           QStringLiteral("99999999"), QStringLiteral("0")));
    insertCommitted(sryMst(QStringLiteral("842100001"), QStringLiteral("20240601"),
                           QStringLiteral("99999999"), QStringLiteral("0")));
    insertCommitted(sryMst(QStringLiteral("850100001"), QStringLiteral("00000000"),
                           QStringLiteral("20240331"), QStringLiteral("0")));

    ProcedureRecords list;
    // A placeholder entry is added before the call so the test can show that results are appended.
    // The loop starts at index 1 to skip it.
    list.append(ProcedureRecord{});
    ASSERT_TRUE(test::listProceduresOn(db.master(), QStringLiteral("20240401"), list));
    QStringList codes;
    for (qsizetype i = 1; i < list.size(); ++i)
        codes.append(list.at(i).SRYCD);
    // Sorting keeps the comparison independent of the order in which rows come back.
    codes.sort();
    EXPECT_EQ(list.size(), 2); // appended after the existing entry
    EXPECT_EQ(codes, QStringList{QStringLiteral("840000005")});
    // STR1 of 7 comes from sryMst, which shows that whole records are read and not just codes.
    EXPECT_EQ(list.at(1).STR1, 7);
}

// hasProcedure matches on code and both dates. The same code and STRDATE with another ENDDATE is
// reported as absent.
TEST_F(MasterStoreTest, ProcedureKeyCheckUpdateAndDelete) {
    const ProcedureRecord row = sryMst(QStringLiteral("840000005"), QStringLiteral("00000000"),
                                       QStringLiteral("99999999"), QStringLiteral("0"));
    EXPECT_FALSE(test::hasProcedure(db.master(), row));
    insertCommitted(row);
    // A second period of the same code and a row for another code give the delete checks below
    // something to remove and something to keep.
    insertCommitted(sryMst(QStringLiteral("840000005"), QStringLiteral("20240601"),
                           QStringLiteral("99999999"), QStringLiteral("0")));
    insertCommitted(sryMst(QStringLiteral("111000110"), QStringLiteral("00000000"),
                           QStringLiteral("99999999"), QStringLiteral("291")));
    EXPECT_TRUE(test::hasProcedure(db.master(), row));
    ProcedureRecord otherPeriod = row;
    otherPeriod.ENDDATE = QStringLiteral("20991231");
    EXPECT_FALSE(test::hasProcedure(db.master(), otherPeriod));

    // A duplicate key raises; the connection stays usable.
    EXPECT_THROW(test::insertProcedure(db.master(), row), DbError);
    EXPECT_FALSE(db.masterConnection().hasOpenTransaction());

    // The update changes NAME, several STR and MJIS columns, and the update stamp. The read-back
    // shows the STR/MJIS columns and the stamp are written, while NAME and RDATE keep their stored
    // values.
    ProcedureRecord changed = row;
    changed.NAME = QStringLiteral("変えない");
    changed.STR1 = 3;
    changed.MJIS1 = 8;
    changed.STR2 = 12;
    changed.MJIS2 = 1;
    changed.STR5 = 0;
    changed.MJIS5 = 0;
    changed.UDATE = QStringLiteral("20250101");
    changed.UTIME = QStringLiteral("235959");
    ASSERT_TRUE(test::updateProcedure(db.master(), changed));
    ProcedureRecord read;
    // The date 20200101 lies only in the period starting 00000000, so the row read back is the
    // updated one and not the period that starts 20240601.
    ASSERT_TRUE(db.master().findProcedure(QStringLiteral("840000005"), QStringLiteral("20200101"), read));
    EXPECT_EQ(read.NAME, row.NAME);
    EXPECT_EQ(read.STR1, 3);
    EXPECT_EQ(read.MJIS1, 8);
    EXPECT_EQ(read.STR2, 12);
    EXPECT_EQ(read.MJIS2, 1);
    EXPECT_EQ(read.STR5, 0);
    EXPECT_EQ(read.UDATE, QStringLiteral("20250101"));
    EXPECT_EQ(read.UTIME, QStringLiteral("235959"));
    EXPECT_EQ(read.RDATE, row.RDATE);

    // Delete takes every period of the code; an empty code every row.
    ASSERT_TRUE(test::removeProcedure(db.master(), row));
    // The table held three rows: two periods of 840000005 and one of 111000110. Removing the code
    // leaves 1.
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_srymst")), 1);
    // A default ProcedureRecord has an empty SRYCD, which clears the table.
    ASSERT_TRUE(test::removeProcedure(db.master(), ProcedureRecord{}));
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_srymst")), 0);
}

TEST_F(MasterStoreTest, ExcludingCodes) {
    QStringList codes;
    // On an empty table, both omit-code listings return false.
    EXPECT_FALSE(test::listOmitCodeTexts(db.master(), codes));
    OmitCodeRecords empty;
    EXPECT_FALSE(db.master().listOmitCodes(empty));

    const struct {
        const char* code;
        int kind;
    } rows[] = {{"113016610", 1}, {"113016410", 1}, {" 18000001", 2}, {"", 2}};
    for (const auto& row : rows) {
        OmitCodeRecord record;
        record.SRYCD = QLatin1String(row.code);
        record.SSKBN = row.kind;
        record.RDATE = QStringLiteral("20240601");
        record.UDATE = QStringLiteral("20240601");
        record.UTIME = QStringLiteral("101010");
        ASSERT_TRUE(test::insertOmitCode(db.master(), record));
    }
    // Each insert made outside a unit commits by itself and leaves no unit open.
    EXPECT_FALSE(db.masterConnection().hasOpenTransaction());

    OmitCodeRecords list;
    ASSERT_TRUE(db.master().listOmitCodes(list));
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.at(0).SRYCD, QString()); // ordered by code
    // A space sorts before digits, so " 18000001" comes before "113016410".
    EXPECT_EQ(list.at(1).SRYCD, QStringLiteral(" 18000001"));
    EXPECT_EQ(list.at(1).SSKBN, 2);
    EXPECT_EQ(list.at(2).SRYCD, QStringLiteral("113016410"));
    EXPECT_EQ(list.at(3).UTIME, QStringLiteral("101010"));

    // The entry already in the list is kept at the front. The expected result shows the codes
    // trimmed (" 18000001" becomes "18000001") and the empty code left out.
    codes = {QStringLiteral("前から")};
    ASSERT_TRUE(test::listOmitCodeTexts(db.master(), codes));
    EXPECT_EQ(codes, (QStringList{QStringLiteral("前から"), QStringLiteral("18000001"),
                                  QStringLiteral("113016410"), QStringLiteral("113016610")}));

    OmitCodeRecord remove;
    remove.SRYCD = QStringLiteral("113016410");
    // Removal is keyed by SRYCD alone, so the count drops from 4 to 3.
    ASSERT_TRUE(test::removeOmitCode(db.master(), remove));
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_omit")), 3);

    // A code longer than its column fails, is rolled back and reported.
    OmitCodeRecord tooLong;
    tooLong.SRYCD = QStringLiteral("1234567890123");
    // Unlike a duplicate key, which throws, this failure is reported as false.
    EXPECT_FALSE(test::insertOmitCode(db.master(), tooLong));
    EXPECT_FALSE(db.masterConnection().hasOpenTransaction());
    EXPECT_EQ(rowCount(db.masterConnection(), QStringLiteral("tbl_omit")), 3);
}

// The fixture's database starts with one version row holding initialMasterVersion. masterVersion
// returns that row's VERSION, or an empty string once no row is left.
TEST_F(MasterStoreTest, VersionRow) {
    MasterVersionRecord installed;
    ASSERT_TRUE(test::findVersionRow(db.master(), installed));
    EXPECT_EQ(installed.VERSION, initialMasterVersion());
    EXPECT_EQ(db.master().masterVersion(), initialMasterVersion());

    ASSERT_TRUE(test::removeVersionRows(db.master()));
    MasterVersionRecord none;
    EXPECT_FALSE(test::findVersionRow(db.master(), none));
    EXPECT_EQ(db.master().masterVersion(), QString());

    MasterVersionRecord next;
    next.VERSION = QStringLiteral("2.0.0(build:001)");
    next.RDATE = QStringLiteral("20240601");
    next.UDATE = QStringLiteral("20240601");
    next.UTIME = QStringLiteral("080000");
    ASSERT_TRUE(test::insertVersionRow(db.master(), next));
    MasterVersionRecord read;
    ASSERT_TRUE(test::findVersionRow(db.master(), read));
    EXPECT_EQ(read.VERSION, next.VERSION);
    // KBN1 was never set on next and reads back as 0.
    EXPECT_EQ(read.KBN1, 0);
    EXPECT_EQ(read.UTIME, QStringLiteral("080000"));
    EXPECT_EQ(db.master().masterVersion(), next.VERSION);
}

// With the master database closed, findDisease, procedurePrice and insertDisease throw DbError.
// removeDisease, insertOmitCode and removeVersionRows return false instead.
TEST(MasterStoreClosed, ReadsRaiseAndChangesFail) {
    test::TempFolder folder;
    // This scope must be built before dataModule so that Connections looks in the empty temporary
    // folder.
    test::ScopedProgramFolder scope(folder.path());
    Connections dataModule; // no settings: the master database does not open
    MasterStore master(dataModule);
    DiseaseRecord record;
    EXPECT_THROW(master.findDisease(QStringLiteral("2500013"), QStringLiteral("1"), record), DbError);
    EXPECT_THROW(test::procedurePrice(master, QStringLiteral("111000110"), QStringLiteral("20240601")),
                 DbError);
    EXPECT_THROW(test::insertDisease(master, record), DbError);
    EXPECT_FALSE(test::removeDisease(master, QString()));
    EXPECT_FALSE(test::insertOmitCode(master, OmitCodeRecord{}));
    EXPECT_FALSE(test::removeVersionRows(master));
}

} // namespace
} // namespace tesmarin

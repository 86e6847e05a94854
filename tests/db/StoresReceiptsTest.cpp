// Receipt summaries of the clinic database (RECEHEADER and KNJINF).

#include "StoresTestSupport.h"
#include "support/StoreRows.h"

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// Builds a header holding only its two key columns, the month and the payer kind. The same record
// serves as a row to insert and as the key that findMonth fills in place.
ReceiptMonthRecord header(const QString& month, const QString& payer) {
    ReceiptMonthRecord record;
    record.SRYNGT = month;
    record.SNSKBN = payer;
    return record;
}

// Builds a receipt with a fixed receipt type "1112" and a fixed name, so that rows differ only by
// key and by TEN6/TEN7. Those two are the inputs to the computed Sagaku, which equals TEN7 minus
// TEN6 in the tests below: 800 and 650 give -150.
TargetReceiptRecord receipt(const QString& month, const QString& payer, const QString& patientNo, int ten6,
                            int ten7) {
    TargetReceiptRecord record;
    record.SRYNGT = month;
    record.SNSKBN = payer;
    record.RECESBT = QStringLiteral("1112");
    record.PATIENT_NO = patientNo;
    record.PATIENT_NM = QStringLiteral("髙橋①");
    record.TEN6 = ten6;
    record.TEN7 = ten7;
    return record;
}

// Flattens each header to "month/payer", so that order and membership are checked in one
// comparison. An empty list gives an empty QStringList.
QStringList headerKeys(const ReceiptMonthRecords& list) {
    QStringList result;
    for (const ReceiptMonthRecord& record : list)
        result.append(record.SRYNGT + QLatin1Char('/') + record.SNSKBN);
    return result;
}

// Same as headerKeys with the patient number as a third part, so that rows of one month and payer
// stay apart.
QStringList receiptKeys(const TargetReceiptRecords& list) {
    QStringList result;
    for (const TargetReceiptRecord& record : list)
        result.append(record.SRYNGT + QLatin1Char('/') + record.SNSKBN + QLatin1Char('/') +
                      record.PATIENT_NO);
    return result;
}

using ReceiptStore = ClinicStoreTest;

} // namespace

// Rows go in out of order. The expected list puts months newest first and payer kinds ascending
// within a month, so the order must come from the query and not from insertion.
TEST_F(ReceiptStore, HeaderListIsNewestMonthFirstWithPayerKindsInOrder) {
    for (const auto& [month, payer] :
         {std::pair{"202404", "2"}, {"202405", "6"}, {"202405", "1"}, {"202403", "1"}, {"202405", "2"}})
        ASSERT_TRUE(
            test::insertReceiptMonth(clinic.receipts, header(QLatin1String(month), QLatin1String(payer))));

    // The full expected order: 202405 with payers 1, 2 and 6, then 202404, then 202403.
    const QStringList everything{QStringLiteral("202405/1"), QStringLiteral("202405/2"),
                                 QStringLiteral("202405/6"), QStringLiteral("202404/2"),
                                 QStringLiteral("202403/1")};
    struct Case {
        const char* month;
        QStringList expected;
    };
    // An empty month and a month of blanks both mean no filter. A month with rows gives only that
    // month, and a month without rows gives an empty list.
    const Case cases[] = {
        {"", everything},
        {"   ", everything},
        {"202405", {QStringLiteral("202405/1"), QStringLiteral("202405/2"), QStringLiteral("202405/6")}},
        {"202402", {}},
    };
    for (const Case& c : cases) {
        ReceiptMonthRecords list;
        // listMonths returns true exactly when it found at least one row, so the expected result
        // is derived from whether the case expects any keys.
        EXPECT_EQ(clinic.receipts.listMonths(QLatin1String(c.month), list), !c.expected.isEmpty()) << c.month;
        EXPECT_EQ(headerKeys(list), c.expected) << "month '" << c.month << "'";
    }
}

// Every column gets a value no other column holds, and SAGAKU1 is negative. A column read into the
// wrong field, or a lost sign, then fails one named check.
TEST_F(ReceiptStore, HeaderReadsEveryColumnIntoItsOwnField) {
    ReceiptMonthRecord written;
    written.SRYNGT = QStringLiteral("202405");
    written.SNSKBN = QStringLiteral("6");
    written.GKNS = 101;
    written.GTNS = 102;
    written.S1KNS = 103;
    written.S2KNS = 104;
    written.S3KNS = 105;
    written.T1KNS = 106;
    written.T2KNS = 107;
    written.T3KNS = 108;
    written.SAGAKU1 = -109;
    written.SAGAKU2 = 110;
    written.FNAME_1 = QStringLiteral("a.csv");
    written.FNAME_2 = QStringLiteral("b.csv");
    written.FNAME_3 = QStringLiteral("202405_6.csv");
    written.RDATE = QStringLiteral("20240610");
    written.RTIME = QStringLiteral("111213");
    ASSERT_TRUE(test::insertReceiptMonth(clinic.receipts, written));

    // Only the key is set before the read; findMonth must fill every other field from the row.
    ReceiptMonthRecord read = header(QStringLiteral("202405"), QStringLiteral("6"));
    ASSERT_TRUE(clinic.receipts.findMonth(read));
    EXPECT_EQ(read.GKNS, 101);
    EXPECT_EQ(read.GTNS, 102);
    EXPECT_EQ(read.S1KNS, 103);
    EXPECT_EQ(read.S2KNS, 104);
    EXPECT_EQ(read.S3KNS, 105);
    EXPECT_EQ(read.T1KNS, 106);
    EXPECT_EQ(read.T2KNS, 107);
    EXPECT_EQ(read.T3KNS, 108);
    EXPECT_EQ(read.SAGAKU1, -109);
    EXPECT_EQ(read.SAGAKU2, 110);
    EXPECT_EQ(read.FNAME_1, QStringLiteral("a.csv"));
    EXPECT_EQ(read.FNAME_2, QStringLiteral("b.csv"));
    EXPECT_EQ(read.FNAME_3, QStringLiteral("202405_6.csv"));
    EXPECT_EQ(read.RDATE, QStringLiteral("20240610"));
    EXPECT_EQ(read.RTIME, QStringLiteral("111213"));

    // The key is the month and payer pair together, so the same month under payer "1" is not
    // found. Inserting the written row a second time is refused.
    ReceiptMonthRecord otherPayer = header(QStringLiteral("202405"), QStringLiteral("1"));
    EXPECT_FALSE(clinic.receipts.findMonth(otherPayer));
    EXPECT_FALSE(test::insertReceiptMonth(clinic.receipts, written)) << "the key exists";
}

// Three headers go in and one key is removed. The other row of the same month and the row of
// another month must both remain.
TEST_F(ReceiptStore, HeaderDeletesTakeOneKeyOrEverything) {
    ASSERT_TRUE(
        test::insertReceiptMonth(clinic.receipts, header(QStringLiteral("202405"), QStringLiteral("1"))));
    ASSERT_TRUE(
        test::insertReceiptMonth(clinic.receipts, header(QStringLiteral("202405"), QStringLiteral("2"))));
    ASSERT_TRUE(
        test::insertReceiptMonth(clinic.receipts, header(QStringLiteral("202404"), QStringLiteral("1"))));
    ASSERT_TRUE(
        test::removeReceiptMonth(clinic.receipts, header(QStringLiteral("202405"), QStringLiteral("1"))));
    ReceiptMonthRecords left;
    ASSERT_TRUE(clinic.receipts.listMonths(QString(), left));
    EXPECT_EQ(headerKeys(left), (QStringList{QStringLiteral("202405/2"), QStringLiteral("202404/1")}));
    // After removing everything, listMonths on the empty table returns false, as it does for a
    // month without rows.
    ASSERT_TRUE(test::removeAllReceiptMonths(clinic.receipts));
    ReceiptMonthRecords none;
    EXPECT_FALSE(clinic.receipts.listMonths(QString(), none));
}

// Patient numbers "9", "10", "A1" and "A2" come back in text order: "10" sorts before "9", and
// within one number payer "1" comes before "2". SortKbn holds the number's numeric value, 0 for
// non-numeric numbers.
TEST_F(ReceiptStore, MonthListSortsChartNumbersAsTextAndComputesTheChange) {
    ASSERT_TRUE(
        test::insertTargetReceipt(clinic.receipts, receipt(QStringLiteral("202405"), QStringLiteral("2"),
                                                           QStringLiteral("9"), 800, 650)));
    ASSERT_TRUE(
        test::insertTargetReceipt(clinic.receipts, receipt(QStringLiteral("202405"), QStringLiteral("2"),
                                                           QStringLiteral("10"), 500, 900)));
    ASSERT_TRUE(
        test::insertTargetReceipt(clinic.receipts, receipt(QStringLiteral("202405"), QStringLiteral("1"),
                                                           QStringLiteral("10"), 300, 300)));
    ASSERT_TRUE(test::insertTargetReceipt(
        clinic.receipts, receipt(QStringLiteral("202404"), QStringLiteral("1"), QStringLiteral("1"), 1, 2)));
    // Raw inserts leave TEN6 or TEN7 NULL, which the store's own insert cannot do. They check that
    // a NULL on either side still yields a Sagaku of 0, not plus or minus 700.
    exec(QStringLiteral(
        "INSERT INTO \"KNJINF\" (\"SRYNGT\", \"SNSKBN\", \"RECESBT\", \"PATIENT_NO\", \"TEN7\") "
        "VALUES ('202405', '1', '1112', 'A1', 700)"));
    exec(QStringLiteral(
        "INSERT INTO \"KNJINF\" (\"SRYNGT\", \"SNSKBN\", \"RECESBT\", \"PATIENT_NO\", \"TEN6\") "
        "VALUES ('202405', '6', '1112', 'A2', 700)"));

    TargetReceiptRecords list;
    ASSERT_TRUE(clinic.receipts.listReceiptsOfMonth(QStringLiteral("202405"), list));
    EXPECT_EQ(receiptKeys(list), (QStringList{QStringLiteral("202405/1/10"), QStringLiteral("202405/2/10"),
                                              QStringLiteral("202405/2/9"), QStringLiteral("202405/1/A1"),
                                              QStringLiteral("202405/6/A2")}));
    struct Expected {
        int sortKbn;
        int sagaku;
    };
    // Worked values: 300 and 300 give 0; 500 and 900 give 400; 800 and 650 give -150. Both rows
    // with NULL give 0, and their SortKbn is 0.
    const Expected expected[] = {{10, 0}, {10, 400}, {9, -150}, {0, 0}, {0, 0}};
    ASSERT_EQ(list.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i].SortKbn, expected[i].sortKbn) << i;
        EXPECT_EQ(list[i].Sagaku, expected[i].sagaku) << i;
    }
    // The column that is present still reads back its value next to the NULL one.
    EXPECT_EQ(list[3].TEN7, 700);
    EXPECT_EQ(list[4].TEN6, 700);

    // 202403 holds no receipts at all (the 202404 row is the only other month), so the call
    // returns false.
    TargetReceiptRecords none;
    EXPECT_FALSE(clinic.receipts.listReceiptsOfMonth(QStringLiteral("202403"), none));
}

// Patient "100" is inserted to check that the patient filter matches the number exactly and not as
// a prefix.
TEST_F(ReceiptStore, PatientListIsNewestMonthFirst) {
    ASSERT_TRUE(test::insertTargetReceipt(
        clinic.receipts, receipt(QStringLiteral("202403"), QStringLiteral("1"), QStringLiteral("10"), 1, 5)));
    ASSERT_TRUE(test::insertTargetReceipt(
        clinic.receipts, receipt(QStringLiteral("202405"), QStringLiteral("6"), QStringLiteral("10"), 1, 5)));
    ASSERT_TRUE(test::insertTargetReceipt(
        clinic.receipts, receipt(QStringLiteral("202405"), QStringLiteral("2"), QStringLiteral("10"), 1, 5)));
    ASSERT_TRUE(
        test::insertTargetReceipt(clinic.receipts, receipt(QStringLiteral("202405"), QStringLiteral("2"),
                                                           QStringLiteral("100"), 1, 5)));
    TargetReceiptRecords list;
    ASSERT_TRUE(clinic.receipts.listReceiptsOfPatient(QStringLiteral("10"), list));
    // Newest month first; within 202405, payer "2" precedes "6", so rows are ordered by month
    // descending and then by payer.
    EXPECT_EQ(receiptKeys(list), (QStringList{QStringLiteral("202405/2/10"), QStringLiteral("202405/6/10"),
                                              QStringLiteral("202403/1/10")}));
    // TEN6 1 and TEN7 5 give a Sagaku of 4; SortKbn is the numeric value of "10".
    EXPECT_EQ(list.first().Sagaku, 4);
    EXPECT_EQ(list.first().SortKbn, 10);
}

// The key has four parts, the receipt type included. A second row differs only in RECESBT and
// TEN1, so a lookup that ignored RECESBT could return 99 instead of 11.
TEST_F(ReceiptStore, ReceiptReadsEveryColumnByItsFourPartKey) {
    TargetReceiptRecord written;
    written.SRYNGT = QStringLiteral("202405");
    written.SNSKBN = QStringLiteral("1");
    written.RECESBT = QStringLiteral("1118");
    written.PATIENT_NO = QStringLiteral("00123");
    written.PATIENT_NM = QStringLiteral("①髙﨑");
    written.SEX = 2;
    written.BIRTHDAY = QStringLiteral("19400101");
    written.BKBN = 3;
    written.KOHI = QStringLiteral("54");
    written.FTN = 30;
    written.TEN1 = 11;
    written.TEN2 = 12;
    written.TEN3 = 13;
    written.TEN4 = 14;
    written.TEN5 = 15;
    written.TEN6 = 16;
    written.TEN7 = 17;
    written.TEN8 = -18;
    written.TEN9 = 19;
    written.TEN10 = 20;
    written.RDATE = QStringLiteral("20240610");
    written.RTIME = QStringLiteral("070809");
    ASSERT_TRUE(test::insertTargetReceipt(clinic.receipts, written));
    TargetReceiptRecord otherType = written;
    otherType.RECESBT = QStringLiteral("1112");
    otherType.TEN1 = 99;
    ASSERT_TRUE(test::insertTargetReceipt(clinic.receipts, otherType));

    TargetReceiptRecord read;
    read.SRYNGT = written.SRYNGT;
    read.SNSKBN = written.SNSKBN;
    read.RECESBT = written.RECESBT;
    read.PATIENT_NO = written.PATIENT_NO;
    ASSERT_TRUE(test::findTargetReceipt(clinic.receipts, read));
    EXPECT_EQ(read.PATIENT_NM, written.PATIENT_NM);
    EXPECT_EQ(read.SEX, 2);
    EXPECT_EQ(read.BIRTHDAY, written.BIRTHDAY);
    EXPECT_EQ(read.BKBN, 3);
    EXPECT_EQ(read.KOHI, QStringLiteral("54"));
    EXPECT_EQ(read.FTN, 30);
    // The ten TEN values are gathered into an array so that a mismatch is reported with its TEN
    // number.
    const int tens[] = {read.TEN1, read.TEN2, read.TEN3, read.TEN4, read.TEN5,
                        read.TEN6, read.TEN7, read.TEN8, read.TEN9, read.TEN10};
    const int expectedTens[] = {11, 12, 13, 14, 15, 16, 17, -18, 19, 20};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(tens[i], expectedTens[i]) << "TEN" << i + 1;
    EXPECT_EQ(read.RDATE, written.RDATE);
    EXPECT_EQ(read.RTIME, written.RTIME);
    // SortKbn is derived on read from PATIENT_NO "00123", dropping the leading zeros to give 123.
    EXPECT_EQ(read.SortKbn, 123);

    // Removal uses the full key: only the "1118" row goes, and the "1112" row with TEN1 99 stays
    // readable.
    ASSERT_TRUE(test::removeTargetReceipt(clinic.receipts, written));
    EXPECT_FALSE(test::findTargetReceipt(clinic.receipts, read));
    TargetReceiptRecord remaining = otherType;
    ASSERT_TRUE(test::findTargetReceipt(clinic.receipts, remaining));
    EXPECT_EQ(remaining.TEN1, 99);
    // After removing all receipts, even the remaining key is no longer found.
    ASSERT_TRUE(test::removeAllTargetReceipts(clinic.receipts));
    EXPECT_FALSE(test::findTargetReceipt(clinic.receipts, remaining));
}

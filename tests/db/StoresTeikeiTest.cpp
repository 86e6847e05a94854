// Template phrases of the clinic database (TEIKEI and TEIKEI2024).

#include "StoresTestSupport.h"
#include "support/StoreRows.h"

using namespace tesmarin;
using namespace tesmarin::test;

namespace {

// A 2022 phrase has a text category and an integer code. RDATE and RTIME are fixed so that the
// listing test can check they read back.
Phrase2022Record phrase2022(const QString& kind, int code, const QString& text) {
    Phrase2022Record record;
    record.TK_KBN = kind;
    record.TK_CD = code;
    record.NAIYO = text;
    record.RDATE = QStringLiteral("20240401");
    record.RTIME = QStringLiteral("101010");
    return record;
}

// A 2024 phrase is keyed by three integers: kind, subject and code. The label defaults to an empty
// string and the origin UKBN to 1, so most tests set only key and text.
Phrase2024Record phrase2024(int kind, int subject, int code, const QString& text,
                            const QString& label = QString(), int origin = 1) {
    Phrase2024Record record;
    record.TK_KBN = kind;
    record.TK_KBN2 = subject;
    record.TK_CD = code;
    record.NAIYO = text;
    record.NUM = label;
    record.UKBN = origin;
    record.RDATE = QStringLiteral("20260401");
    record.RTIME = QStringLiteral("090000");
    return record;
}

// Flattens each phrase to "category/code" to compare order and content at once.
QStringList keys2022(const Phrase2022Records& list) {
    QStringList result;
    for (const Phrase2022Record& record : list)
        result.append(record.TK_KBN + QLatin1Char('/') + QString::number(record.TK_CD));
    return result;
}

// Flattens each phrase to "kind/subject/code". The numbers are formatted, so the list order comes
// from the query, not from this string.
QStringList keys2024(const Phrase2024Records& list) {
    QStringList result;
    for (const Phrase2024Record& record : list)
        result.append(QStringLiteral("%1/%2/%3").arg(record.TK_KBN).arg(record.TK_KBN2).arg(record.TK_CD));
    return result;
}

// Each test asserts that TEIKEI2024 starts empty, because the highest-code and count checks below
// assume no rows are present.
class TemplateStore : public ClinicStoreTest {
protected:
    void SetUp() override {
        // A fresh installation starts with an empty clinic TEIKEI2024.
        ASSERT_EQ(clinic.phrases.count2024(), 0);
    }
};

} // namespace

// An empty category reports 1000 as its highest code, so highest plus one gives 1001 for the first
// phrase. Codes are counted per category: after "tk" and "td" rows exist, "kk" still reports 1000.
TEST_F(TemplateStore, FirstPhraseOfAnEmpty2022CategoryGets1001) {
    EXPECT_EQ(clinic.phrases.highestCode2022(QStringLiteral("tk")), 1000);
    ASSERT_TRUE(clinic.phrases.insert2022(phrase2022(QStringLiteral("tk"),
                                                     clinic.phrases.highestCode2022(QStringLiteral("tk")) + 1,
                                                     QStringLiteral("減量"))));
    ASSERT_TRUE(clinic.phrases.insert2022(phrase2022(QStringLiteral("tk"), 1005, QStringLiteral("禁煙"))));
    ASSERT_TRUE(clinic.phrases.insert2022(phrase2022(QStringLiteral("td"), 2000, QStringLiteral("血糖"))));
    // The highest code is the largest stored code, not the count: 1001 and 1005 give 1005.
    EXPECT_EQ(clinic.phrases.highestCode2022(QStringLiteral("tk")), 1005);
    EXPECT_EQ(clinic.phrases.highestCode2022(QStringLiteral("td")), 2000);
    EXPECT_EQ(clinic.phrases.highestCode2022(QStringLiteral("kk")), 1000);

    Phrase2022Record first;
    first.TK_KBN = QStringLiteral("tk");
    first.TK_CD = 1001;
    ASSERT_TRUE(clinic.phrases.find2022(first));
    EXPECT_EQ(first.NAIYO, QStringLiteral("減量"));
}

// Inserted out of order, the phrases must list by category and then by code, and the key must
// survive a text beginning with "①髙".
TEST_F(TemplateStore, Phrases2022AreListedByCategoryAndNumberAndDeletedByKey) {
    ASSERT_TRUE(
        clinic.phrases.insert2022(phrase2022(QStringLiteral("td"), 1002, QStringLiteral("①髙い目標"))));
    ASSERT_TRUE(clinic.phrases.insert2022(phrase2022(QStringLiteral("kk"), 1001, QStringLiteral("歩く"))));
    ASSERT_TRUE(clinic.phrases.insert2022(phrase2022(QStringLiteral("td"), 1001, QStringLiteral("血糖"))));

    Phrase2022Records list;
    ASSERT_TRUE(clinic.phrases.list2022(list));
    EXPECT_EQ(keys2022(list),
              (QStringList{QStringLiteral("kk/1001"), QStringLiteral("td/1001"), QStringLiteral("td/1002")}));
    EXPECT_EQ(list[2].NAIYO, QStringLiteral("①髙い目標"));
    EXPECT_EQ(list[2].RDATE, QStringLiteral("20240401"));
    EXPECT_EQ(list[2].RTIME, QStringLiteral("101010"));

    // remove2022 takes the category and code; the other "td" row and the "kk" row remain.
    ASSERT_TRUE(clinic.phrases.remove2022(QStringLiteral("td"), 1001));
    Phrase2022Record gone;
    gone.TK_KBN = QStringLiteral("td");
    gone.TK_CD = 1001;
    EXPECT_FALSE(clinic.phrases.find2022(gone));
    Phrase2022Records left;
    ASSERT_TRUE(clinic.phrases.list2022(left));
    EXPECT_EQ(keys2022(left), (QStringList{QStringLiteral("kk/1001"), QStringLiteral("td/1002")}));
}

// An empty kind and subject pair reports 0, so its first phrase gets code 1. Pairs are
// independent: (1,2) reports 7 while (2,1), never used, reports 0.
TEST_F(TemplateStore, FirstPhraseOfAnEmpty2024PairGetsOne) {
    EXPECT_EQ(clinic.phrases.highestCode2024(1, 1), 0);
    ASSERT_TRUE(clinic.phrases.insert2024(
        phrase2024(1, 1, clinic.phrases.highestCode2024(1, 1) + 1, QStringLiteral("a"))));
    ASSERT_TRUE(clinic.phrases.insert2024(phrase2024(1, 1, 2, QStringLiteral("b"))));
    ASSERT_TRUE(clinic.phrases.insert2024(phrase2024(1, 2, 7, QStringLiteral("c"))));
    EXPECT_EQ(clinic.phrases.highestCode2024(1, 1), 2);
    EXPECT_EQ(clinic.phrases.highestCode2024(1, 2), 7);
    EXPECT_EQ(clinic.phrases.highestCode2024(2, 1), 0);
    EXPECT_EQ(clinic.phrases.count2024(), 3);
}

// A second insert under an existing key fails and leaves the first text and label intact. The row
// count stays at 1, so no second row was added.
TEST_F(TemplateStore, SecondPhraseUnderTheSameKeyIsRefused) {
    ASSERT_TRUE(
        clinic.phrases.insert2024(phrase2024(4, 9, 1, QStringLiteral("減塩する"), QStringLiteral("①"))));
    EXPECT_FALSE(
        clinic.phrases.insert2024(phrase2024(4, 9, 1, QStringLiteral("別の文"), QStringLiteral("②"))));
    Phrase2024Record kept;
    kept.TK_KBN = 4;
    kept.TK_KBN2 = 9;
    kept.TK_CD = 1;
    ASSERT_TRUE(test::findPhrase2024(clinic.phrases, kept));
    EXPECT_EQ(kept.NAIYO, QStringLiteral("減塩する"));
    EXPECT_EQ(kept.NUM, QStringLiteral("①"));
    EXPECT_EQ(clinic.phrases.count2024(), 1);
}

// A full row reads back every field, including a non-default origin of 3 and the label "⑳".
TEST_F(TemplateStore, GetFillsThePhraseAndResetsOriginAndLabelOfNullColumns) {
    ASSERT_TRUE(clinic.phrases.insert2024(
        phrase2024(2, 5, 3, QStringLiteral("髙橋式の運動"), QStringLiteral("⑳"), 3)));
    Phrase2024Record read;
    read.TK_KBN = 2;
    read.TK_KBN2 = 5;
    read.TK_CD = 3;
    ASSERT_TRUE(test::findPhrase2024(clinic.phrases, read));
    EXPECT_EQ(read.NAIYO, QStringLiteral("髙橋式の運動"));
    EXPECT_EQ(read.NUM, QStringLiteral("⑳"));
    EXPECT_EQ(read.UKBN, 3);
    EXPECT_EQ(read.RDATE, QStringLiteral("20260401"));
    EXPECT_EQ(read.RTIME, QStringLiteral("090000"));

    // A raw insert leaves NAIYO, NUM and UKBN NULL. On read, a NULL origin becomes 0 and a NULL
    // label an empty string, while RDATE is still overwritten with the stored date.
    exec(QStringLiteral(
        "INSERT INTO \"TEIKEI2024\" (\"TK_KBN\", \"TK_KBN2\", \"TK_CD\", \"RDATE\", \"RTIME\") "
        "VALUES (2, 5, 4, '20260402', '080000')"));
    read.TK_CD = 4;
    ASSERT_TRUE(test::findPhrase2024(clinic.phrases, read));
    EXPECT_EQ(read.UKBN, 0);
    EXPECT_EQ(read.NUM, QString());
    // A NULL phrase leaves the field as it was.
    EXPECT_EQ(read.NAIYO, QStringLiteral("髙橋式の運動"));
    EXPECT_EQ(read.RDATE, QStringLiteral("20260402"));

    // A key without a row makes the read return false and leaves the caller's fields as they were.
    Phrase2024Record missing;
    missing.TK_KBN = 2;
    missing.TK_KBN2 = 5;
    missing.TK_CD = 5;
    missing.NUM = QStringLiteral("keep");
    EXPECT_FALSE(test::findPhrase2024(clinic.phrases, missing));
    EXPECT_EQ(missing.NUM, QStringLiteral("keep"));
}

// list2024 returns only the given kind. It orders by subject and then by code as numbers, so
// subject 9 comes before 10. A kind with no rows returns false.
TEST_F(TemplateStore, ListOf2024PhrasesHoldsOnlyTheGivenKindInKeyOrder) {
    ASSERT_TRUE(clinic.phrases.insert2024(phrase2024(4, 10, 2, QStringLiteral("x"))));
    ASSERT_TRUE(clinic.phrases.insert2024(phrase2024(4, 9, 1, QStringLiteral("y"))));
    ASSERT_TRUE(clinic.phrases.insert2024(phrase2024(4, 10, 1, QStringLiteral("z"))));
    ASSERT_TRUE(clinic.phrases.insert2024(phrase2024(3, 6, 1, QStringLiteral("w"))));
    Phrase2024Records list;
    ASSERT_TRUE(clinic.phrases.list2024(4, list));
    EXPECT_EQ(keys2024(list),
              (QStringList{QStringLiteral("4/9/1"), QStringLiteral("4/10/1"), QStringLiteral("4/10/2")}));
    Phrase2024Records none;
    EXPECT_FALSE(clinic.phrases.list2024(1, none));
}

// Removing (4,9,1) must leave (4,9,2), which shares its kind and subject, and (4,10,1), which
// shares its code.
TEST_F(TemplateStore, Delete2024RemovesOnlyItsKey) {
    ASSERT_TRUE(clinic.phrases.insert2024(phrase2024(4, 9, 1, QStringLiteral("a"))));
    ASSERT_TRUE(clinic.phrases.insert2024(phrase2024(4, 9, 2, QStringLiteral("b"))));
    ASSERT_TRUE(clinic.phrases.insert2024(phrase2024(4, 10, 1, QStringLiteral("c"))));
    ASSERT_TRUE(clinic.phrases.remove2024(4, 9, 1));
    Phrase2024Records list;
    ASSERT_TRUE(clinic.phrases.list2024(4, list));
    EXPECT_EQ(keys2024(list), (QStringList{QStringLiteral("4/9/2"), QStringLiteral("4/10/1")}));
    // Changing a phrase is a delete and an insert under the same key.
    ASSERT_TRUE(clinic.phrases.remove2024(4, 9, 2));
    // The re-inserted row carries a new text, label and origin. The reads below show the new
    // values replaced the old ones under the same key.
    ASSERT_TRUE(
        clinic.phrases.insert2024(phrase2024(4, 9, 2, QStringLiteral("b2"), QStringLiteral("(2)"), 3)));
    Phrase2024Record changed;
    changed.TK_KBN = 4;
    changed.TK_KBN2 = 9;
    changed.TK_CD = 2;
    ASSERT_TRUE(test::findPhrase2024(clinic.phrases, changed));
    EXPECT_EQ(changed.NAIYO, QStringLiteral("b2"));
    EXPECT_EQ(changed.NUM, QStringLiteral("(2)"));
}

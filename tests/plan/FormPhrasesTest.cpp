// The rules of the template phrase screens without a window.

#include "plan/phrases/FormPhrases.h"

#include "PlanTestSupport.h"
#include "core/Clock.h"

#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::PlanDatabase;

// Only kind, subject, code and text vary; NUM and the record date and time are fixed, so rows
// differ only in what the sorting reads.
Phrase2024Record phrase(int kbn, int kbn2, int cd, const QString& text) {
    Phrase2024Record p;
    p.TK_KBN = kbn;
    p.TK_KBN2 = kbn2;
    p.TK_CD = cd;
    p.NAIYO = text;
    p.NUM = QStringLiteral("①");
    p.RDATE = QStringLiteral("20240101");
    p.RTIME = QStringLiteral("090000");
    return p;
}

TEST(TeikeiLists, KindsHeadingsSubjectsAndChoices) {
    struct Case {
        QString given;
        int kind;
        QString heading;
        QStringList lists;
        QString firstChoice;
    };
    // Kinds 0 to 3 keep their number; text that is not a number, or 7, falls back to kind 0 with
    // its heading and first choice, and their empty lists skip the subject check.
    const Case cases[] = {
        {QStringLiteral("0"),
         0,
         QStringLiteral("【達成状況】"),
         {QStringLiteral("糖尿病"), QStringLiteral("高血圧"), QStringLiteral("脂質異常症"),
          QStringLiteral("体重")},
         QStringLiteral("01:糖尿病")},
        {QStringLiteral("1"),
         1,
         QStringLiteral("【達成目標】"),
         {QStringLiteral("糖尿病"), QStringLiteral("高血圧"), QStringLiteral("脂質異常症"),
          QStringLiteral("体重他")},
         QStringLiteral("01:糖尿病")},
        {QStringLiteral("2"),
         2,
         QStringLiteral("【計画】"),
         {QStringLiteral("治療計画"), QStringLiteral("検査計画")},
         QStringLiteral("06:治療計画")},
        {QStringLiteral("3"),
         3,
         QStringLiteral("【行動目標】"),
         {QStringLiteral("服薬"), QStringLiteral("食事"), QStringLiteral("運動"), QStringLiteral("休養"),
          QStringLiteral("嗜好"), QStringLiteral("その他")},
         QStringLiteral("08:服薬")},
        {QStringLiteral("x"), 0, QStringLiteral("【達成状況】"), {}, QStringLiteral("01:糖尿病")},
        {QStringLiteral("7"), 0, QStringLiteral("【達成状況】"), {}, QStringLiteral("01:糖尿病")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        const int kind = phraseKind2024(c.given);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(phraseHeading2024(kind), c.heading);
        if (!c.lists.isEmpty()) {
            EXPECT_EQ(phraseListSubjects2024(kind), c.lists);
        }
        // Each choice reads as a two-digit subject number, a colon and the name, so kind 2 starts
        // at 06 and kind 3 at 08; phraseSubjectOf2024 reads that number back, and text without one
        // gives 0.
        EXPECT_EQ(phraseSubjectChoices2024(kind).first(), c.firstChoice);
    }
    EXPECT_EQ(phraseSubjectOf2024(QStringLiteral("13:その他")), 13);
    EXPECT_EQ(phraseSubjectOf2024(QStringLiteral("xx")), 0);
}

TEST(TeikeiLists, PhrasesGoToTheListOfTheirSubjectNumberedWithinIt) {
    // All rows are kind 4; subject 8 has three codes, one of them blank text, and subject 99
    // belongs to no list.
    const Phrase2024Records phrases = {
        phrase(4, 8, 1, QStringLiteral("薬を飲む")),     phrase(4, 8, 2, QStringLiteral("  ")),
        phrase(4, 8, 3, QStringLiteral("飲み忘れない")), phrase(4, 9, 1, QStringLiteral("野菜から")),
        phrase(4, 12, 1, QStringLiteral("禁煙")),        phrase(4, 13, 1, QStringLiteral("睡眠")),
        phrase(4, 11, 1, QStringLiteral("休む")),        phrase(4, 99, 1, QStringLiteral("知らない主題")),
    };
    // lists[i] holds list i+1 of the places table below: subject 8 is list 1 at index 0, 9 at
    // index 1, 11 at 3, 12 at 4 and 13 at 5, while index 2 (subjects 3 and 10) stays empty and
    // subject 99, list 0, lands nowhere.
    const QList<PhraseRows> lists = sortPhrases2024(phrases);
    ASSERT_EQ(lists.size(), 6);
    // The blank row of subject 8 is dropped and labels count the remaining rows by position, so
    // the code-3 phrase gets (2), not (3).
    ASSERT_EQ(lists[0].size(), 2);
    EXPECT_EQ(lists[0][0].label, QStringLiteral("(1)"));
    EXPECT_EQ(lists[0][1].label, QStringLiteral("(2)"));
    EXPECT_EQ(lists[0][1].phrase.NAIYO, QStringLiteral("飲み忘れない"));
    EXPECT_EQ(lists[1].size(), 1);
    EXPECT_EQ(lists[2].size(), 0);
    EXPECT_EQ(lists[3].size(), 1);
    EXPECT_EQ(lists[4][0].phrase.NAIYO, QStringLiteral("禁煙"));
    EXPECT_EQ(lists[5][0].phrase.NAIYO, QStringLiteral("睡眠"));

    struct Case {
        int subject;
        int list;
    };
    // Subjects 1, 6 and 8 share list 1, and so on; subjects 0 and 14 map to list 0, which no
    // sorted list holds.
    const Case places[] = {{1, 1}, {6, 1}, {8, 1},  {2, 2},  {7, 2},  {9, 2}, {3, 3}, {10, 3},
                           {4, 4}, {5, 4}, {11, 4}, {12, 5}, {13, 6}, {0, 0}, {14, 0}};
    for (const Case& c : places)
        EXPECT_EQ(phraseListOf2024(c.subject), c.list) << c.subject;
}

TEST(TeikeiLists, The2022CategoriesOfAKind) {
    // The code comes from the kind and the index of its category; (2, 0) yields an empty code.
    EXPECT_EQ(phraseCode2022(0, 0), QStringLiteral("tk"));
    EXPECT_EQ(phraseCode2022(0, 3), QStringLiteral("tl"));
    EXPECT_EQ(phraseCode2022(1, 1), QStringLiteral("kd"));
    EXPECT_EQ(phraseCode2022(1, 2), QStringLiteral("kh"));
    EXPECT_EQ(phraseCode2022(2, 0), QString());
    EXPECT_EQ(phraseKind2022(QStringLiteral("1")), 1);
    // Text that is not a number falls back to kind 0.
    EXPECT_EQ(phraseKind2022(QStringLiteral("abc")), 0);

    auto row = [](const char* code, int cd, const QString& text) {
        Phrase2022Record t;
        t.TK_KBN = QString::fromLatin1(code);
        t.TK_CD = cd;
        t.NAIYO = text;
        return t;
    };
    const Phrase2022Records phrases = {row("kd", 1001, QStringLiteral("行動・糖")),
                                       row("tk", 1001, QStringLiteral("達成・共")),
                                       row("th", 1001, QStringLiteral("達成・高")),
                                       row("tl", 1002, QString()), row("xx", 1, QStringLiteral("他"))};
    // Kind 0 sorts by its category codes: tk fills index 0, the tl row with empty text is dropped
    // and leaves index 3 empty, and the xx row matches no category.
    const QList<PhraseRows2022> goals = sortPhrases2022(phrases, 0);
    EXPECT_EQ(goals[0].size(), 1);
    EXPECT_EQ(goals[1].size(), 0);
    EXPECT_EQ(goals[2].size(), 1);
    EXPECT_EQ(goals[3].size(), 0);
    // Kind 1 puts the kd row at index 1, the index phraseCode2022(1, 1) names.
    const QList<PhraseRows2022> actions = sortPhrases2022(phrases, 1);
    EXPECT_EQ(actions[1].size(), 1);
    EXPECT_EQ(actions[1][0].NAIYO, QStringLiteral("行動・糖"));
}

// Adds no patient; the tests expect the phrase tables to start without rows.
class TeikeiStoreTest : public ::testing::Test, protected PlanDatabase {};

TEST_F(TeikeiStoreTest, NewPhrasesAreNumberedWithinTheirKindAndSubject) {
    const QDateTime now(QDate(2026, 4, 1), QTime(9, 8, 7));
    // Screen kind 3 is stored as TK_KBN 4, the text is trimmed, UKBN is 1, and RDATE and RTIME
    // come from the given time.
    const Phrase2024Record first = newPhrase2024(clinic, 3, 8, QStringLiteral(" 薬を飲む "), now);
    EXPECT_EQ(first.TK_KBN, 4);
    EXPECT_EQ(first.TK_KBN2, 8);
    EXPECT_EQ(first.TK_CD, 1);
    EXPECT_EQ(first.NUM, QStringLiteral("①"));
    EXPECT_EQ(first.NAIYO, QStringLiteral("薬を飲む"));
    EXPECT_EQ(first.UKBN, 1);
    EXPECT_EQ(first.RDATE, QStringLiteral("20260401"));
    EXPECT_EQ(first.RTIME, QStringLiteral("090807"));
    ASSERT_TRUE(clinic.phrases.insert2024(first));
    // TK_CD counts on from what is stored for the same kind and subject: 2 after the inserted
    // first phrase, and 1 again for subject 9, which has none.
    EXPECT_EQ(newPhrase2024(clinic, 3, 8, QStringLiteral("次"), now).TK_CD, 2);
    EXPECT_EQ(newPhrase2024(clinic, 3, 9, QStringLiteral("別の主題"), now).TK_CD, 1);

    const Phrase2022Record first2022 =
        newPhrase2022(clinic, QStringLiteral("kd"), QStringLiteral("歩く"), now);
    // The 2022 numbering of a code starts at 1001.
    EXPECT_EQ(first2022.TK_CD, 1001);
    EXPECT_EQ(first2022.TK_KBN, QStringLiteral("kd"));
}

TEST_F(TeikeiStoreTest, AChangeKeepsTheKeyAndAFailedChangeKeepsTheOldPhrase) {
    const QDateTime now(QDate(2026, 4, 1), QTime(9, 8, 7));
    ASSERT_TRUE(clinic.phrases.insert2024(phrase(4, 8, 3, QStringLiteral("古い文"))));
    // The key comes from the given record; the label becomes NUM, the text is trimmed and UKBN
    // becomes 3.
    const Phrase2024Record changed = changedPhrase2024(phrase(4, 8, 3, QString()), QStringLiteral("(3)"),
                                                       QStringLiteral(" 新しい文 "), now);
    EXPECT_EQ(changed.UKBN, 3);
    EXPECT_EQ(changed.NUM, QStringLiteral("(3)"));
    ASSERT_TRUE(replacePhrase2024(clinic, changed));
    Phrase2024Records stored = phrases2024(4);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].TK_CD, 3);
    EXPECT_EQ(stored[0].NAIYO, QStringLiteral("新しい文"));
    EXPECT_EQ(stored[0].NUM, QStringLiteral("(3)"));
    EXPECT_EQ(stored[0].UKBN, 3);

    // A text longer than the column cannot be stored: the phrase stays.
    Phrase2024Record tooLong = changed;
    tooLong.NAIYO = QString(400, QChar(u'長'));
    EXPECT_FALSE(replacePhrase2024(clinic, tooLong));
    stored = phrases2024(4);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].NAIYO, QStringLiteral("新しい文"));

    Phrase2022Record old2022;
    old2022.TK_KBN = QStringLiteral("td");
    old2022.TK_CD = 1001;
    old2022.NAIYO = QStringLiteral("古い");
    old2022.RDATE = QStringLiteral("20240101");
    old2022.RTIME = QStringLiteral("090000");
    ASSERT_TRUE(clinic.phrases.insert2022(old2022));
    Phrase2022Record broken = old2022;
    // The 2022 table behaves the same with a longer text: false, and the old row stays.
    broken.NAIYO = QString(2000, QChar(u'長'));
    EXPECT_FALSE(replacePhrase2022(clinic, broken));
    Phrase2022Records all;
    clinic.phrases.list2022(all);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].NAIYO, QStringLiteral("古い"));
}

// What the phrase screens rely on, for both forms: a phrase added under the
// subject at an index shows in that subject's list with a key that changing
// and deleting find; a key with a part missing names no phrase.
TEST_F(TeikeiStoreTest, EachFormsStoreListsChangesAndDeletesByTheKeyItShows) {
    // Per form: the screen kind and subject index to add under, the index of the list expected to
    // show the phrase, its label, the key shown, and keys with a part missing or unreadable.
    struct Case {
        const char* form;
        std::unique_ptr<FormPhrases> (*make)(ClinicStores&);
        int kind;
        int subjectIndex;
        int list;
        QString label;
        QStringList key;
        QList<QStringList> notKeys;
    };
    // 2024 worked case: kind 3 is stored as 4 and its choices start at subject 08, so index 2 is
    // subject 10, which sits in list 3 at index 2; the key is kind, subject and code 1. In 2022,
    // kind 1 index 2 is code kh, first numbered 1001.
    const Case cases[] = {
        {"2022",
         makeFormPhrases2022,
         1,
         2,
         2,
         QString(),
         {QStringLiteral("kh"), QStringLiteral("1001")},
         {{}, {QString(), QStringLiteral("1001")}, {QStringLiteral("kh"), QStringLiteral("0")}}},
        {"2024",
         makeFormPhrases2024,
         3,
         2,
         2,
         QStringLiteral("(1)"),
         {QStringLiteral("4"), QStringLiteral("10"), QStringLiteral("1")},
         {{},
          {QStringLiteral("4"), QStringLiteral("10")},
          {QStringLiteral("4"), QStringLiteral("x"), QStringLiteral("1")}}},
    };
    const FixedClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 8, 7)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const std::unique_ptr<FormPhrases> store = c.make(clinic);
        // Text is trimmed on add, as on change.
        ASSERT_TRUE(store->add(c.kind, c.subjectIndex, QStringLiteral(" 毎日歩く ")));
        QList<PhraseListRows> lists = store->lists(c.kind);
        // value() gives an empty list for a missing index, so a wrong list count fails here rather
        // than crashing.
        ASSERT_EQ(lists.value(c.list).size(), 1);
        const PhraseListRow added = lists[c.list][0];
        EXPECT_EQ(added.text, QStringLiteral("毎日歩く"));
        EXPECT_EQ(added.label, c.label);
        EXPECT_EQ(added.key, c.key);
        EXPECT_TRUE(store->hasKey(added.key));
        for (const QStringList& notKey : c.notKeys)
            EXPECT_FALSE(store->hasKey(notKey)) << notKey.join(u'/').toStdString();

        // The change is found by the shown key and label and leaves the key unchanged.
        ASSERT_TRUE(store->change(added.key, added.label, QStringLiteral(" 夕方に歩く ")));
        lists = store->lists(c.kind);
        ASSERT_EQ(lists.value(c.list).size(), 1);
        EXPECT_EQ(lists[c.list][0].text, QStringLiteral("夕方に歩く"));
        EXPECT_EQ(lists[c.list][0].key, c.key);

        // Removing by the same key empties that list again.
        ASSERT_TRUE(store->remove(added.key));
        EXPECT_TRUE(store->lists(c.kind).value(c.list).isEmpty());
    }
}

} // namespace
} // namespace tesmarin

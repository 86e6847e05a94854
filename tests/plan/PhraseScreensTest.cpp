// The template phrase screens of the 2024/2026 and 2022 editors.

#include "PlanTestSupport.h"
#include "core/Clock.h"
#include "plan/screens/phrases/PhraseChangeDialog.h"
#include "plan/screens/phrases/PhraseDialog2022.h"
#include "plan/screens/phrases/PhraseDialog2024.h"
#include "plan/screens/phrases/PhraseWidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::child;
using test::click;
using test::typeInto;

// Clicks once and then double-clicks at the centre of the row's first cell, so the row is made
// current the way a user's first click would before the double click reaches it. When the row has
// no first cell, the ASSERT_NE leaves this helper without clicking and marks the test failed.
void doubleClickRow(QTableWidget* grid, int row) {
    ASSERT_NE(grid->item(row, 0), nullptr) << "row " << row << " is empty";
    const QPoint centre = grid->visualItemRect(grid->item(row, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
}

// Selects a row with one click at the centre of its first cell. A fatal gtest assertion inside a
// void helper returns only from the helper, so the calling test goes on and fails later on its own
// expectations.
void clickRow(QTableWidget* grid, int row) {
    ASSERT_NE(grid->item(row, 0), nullptr) << "row " << row << " is empty";
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualItemRect(grid->item(row, 0)).center());
}

// Gathers one column's texts, top to bottom, and writes an empty string for a missing cell so the
// result has one entry per row. For example, the single empty row kept by an empty list gives
// {""}.
QStringList column(const QTableWidget* grid, int col) {
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts.append(grid->item(row, col) == nullptr ? QString() : grid->item(row, col)->text());
    return texts;
}

// Each test gets its own phrase database through clinic, a messenger that records shown messages
// and hands out queued answers, and a clock fixed at 2026-04-01 11:22:33. The adding test checks
// its stored RDATE "20260401" and RTIME "112233" against that clock.
class PhraseDialog2024Test : public ::testing::Test, protected test::PlanDatabase {
protected:
    // Stores a 2024 phrase with a fixed NUM "①" and a 2024 timestamp, so these fields can be told
    // apart from what the screen writes itself.
    void addPhrase(int kbn, int kbn2, int cd, const QString& text) {
        Phrase2024Record p;
        p.TK_KBN = kbn;
        p.TK_KBN2 = kbn2;
        p.TK_CD = cd;
        p.NAIYO = text;
        p.NUM = QStringLiteral("①");
        p.RDATE = QStringLiteral("20240101");
        p.RTIME = QStringLiteral("090000");
        ASSERT_TRUE(clinic.phrases.insert2024(p));
    }
    // Finds list 1 to 6 by object name and returns null when no such table exists.
    QTableWidget* grid(const PhraseDialog2024& screen, int list) {
        return screen.findChild<QTableWidget*>(QStringLiteral("gridPhrases%1").arg(list));
    }
    // Reads the captions of lists 1 to 6 in order, keeping only the lists that are visible.
    // isVisible is true only once the screen itself is shown, so callers show the screen first.
    QStringList visibleListCaptions(const PhraseDialog2024& screen) {
        QStringList captions;
        for (int i = 1; i <= 6; ++i) {
            if (grid(screen, i)->isVisible())
                captions.append(screen.findChild<QLabel*>(QStringLiteral("ListLabel%1").arg(i))->text());
        }
        return captions;
    }
    test::RecordingMessenger messages;
    FixedClock clock{QDateTime(QDate(2026, 4, 1), QTime(11, 22, 33))};
};

// Kind "3" opens the action goals: the kind choice is shown with KindChoice2 checked, and the
// given text arrives trimmed. Each list holds the phrases of one TK_KBN2: list 1 holds 8 and list
// 6 holds 13. The phrase with TK_KBN 3 appears only after switching to the plan choice.
TEST_F(PhraseDialog2024Test, KindsShowTheirListsAndPlanAndActionGoalSwitch) {
    addPhrase(3, 6, 1, QStringLiteral("薬物療法を続ける"));
    addPhrase(4, 8, 1, QStringLiteral("毎日薬を飲む"));
    addPhrase(4, 13, 1, QStringLiteral("よく眠る"));
    PhraseDialog2024 screen(clinic);
    screen.prepare(QStringLiteral("3"), QStringLiteral(" 今の文 "));
    test::showActive(&screen);
    // All six action goal lists are visible, so all six captions come back.
    EXPECT_EQ(visibleListCaptions(screen),
              (QStringList{QStringLiteral("【行動目標】服薬"), QStringLiteral("【行動目標】食事"),
                           QStringLiteral("【行動目標】運動"), QStringLiteral("【行動目標】休養"),
                           QStringLiteral("【行動目標】嗜好"), QStringLiteral("【行動目標】その他")}));
    EXPECT_TRUE(child<QRadioButton>(screen, "KindChoice2")->isChecked());
    EXPECT_TRUE(child<QWidget>(screen, "grpKind")->isVisible());
    EXPECT_EQ(child<QLabel>(screen, "lblTextCaption")->text(), QStringLiteral("計　画・行動目標"));
    EXPECT_EQ(child<QPlainTextEdit>(screen, "WorkingText")->toPlainText(), QStringLiteral("今の文"));
    EXPECT_EQ(column(grid(screen, 1), 1), QStringList{QStringLiteral("毎日薬を飲む")});
    EXPECT_EQ(column(grid(screen, 6), 1), QStringList{QStringLiteral("よく眠る")});
    // An empty list keeps one empty row.
    EXPECT_EQ(grid(screen, 2)->rowCount(), 1);
    EXPECT_EQ(column(grid(screen, 2), 1), QStringList{QString()});
    // The six subjects match the six lists, and the first one, "08:服薬", is selected.
    auto* subjects = child<QComboBox>(screen, "Subjects");
    EXPECT_EQ(subjects->count(), 6);
    EXPECT_EQ(subjects->currentText(), QStringLiteral("08:服薬"));

    // After the plan choice is clicked, kind() reports 2 and only two lists remain visible. The
    // plan phrase moves into list 1, and the subject follows to "06:治療計画".
    click(child<QRadioButton>(screen, "KindChoice1"));
    EXPECT_EQ(screen.kind(), 2);
    EXPECT_EQ(visibleListCaptions(screen),
              (QStringList{QStringLiteral("【計画】治療計画"), QStringLiteral("【計画】検査計画")}));
    EXPECT_EQ(column(grid(screen, 1), 1), QStringList{QStringLiteral("薬物療法を続ける")});
    EXPECT_EQ(subjects->currentText(), QStringLiteral("06:治療計画"));
    // The working text is kept across the switch.
    EXPECT_EQ(child<QPlainTextEdit>(screen, "WorkingText")->toPlainText(), QStringLiteral("今の文"));
}

TEST_F(PhraseDialog2024Test, TheSubjectListShowsItsLongestSubjectWhole) {
    // Each kind gets a fresh screen, and SCOPED_TRACE tags any failure with the kind being
    // checked.
    for (const char* kind : {"0", "1", "2", "3"}) {
        SCOPED_TRACE(kind);
        PhraseDialog2024 screen(clinic);
        screen.prepare(QLatin1String(kind), QString());
        test::showActive(&screen);
        auto* subjects = child<QComboBox>(screen, "Subjects");
        int longest = 0;
        // The widest subject is measured in pixels with the box's own font, so the comparison
        // below uses the same units as the box width.
        for (int i = 0; i < subjects->count(); ++i)
            longest = std::max(longest, subjects->fontMetrics().horizontalAdvance(subjects->itemText(i)));
        // The box is as wide as it asks to be, which holds the longest
        // subject besides the arrow.
        EXPECT_GE(subjects->width(), subjects->sizeHint().width());
        // The check is strictly greater because the drop-down arrow also takes width next to the
        // text.
        EXPECT_GT(subjects->width(), longest);
    }
}

// Kinds "0" and "1" hide the kind choice and use their own heading, caption and lists. Calling
// prepare again on a screen that is already shown rebuilds them in place.
TEST_F(PhraseDialog2024Test, StatusAndAchievementKindsCannotBeSwitched) {
    PhraseDialog2024 screen(clinic);
    screen.prepare(QStringLiteral("0"), QString());
    test::showActive(&screen);
    EXPECT_FALSE(child<QWidget>(screen, "grpKind")->isVisible());
    EXPECT_EQ(child<QLabel>(screen, "lblHeading")->text(), QStringLiteral("【達成状況】"));
    EXPECT_EQ(visibleListCaptions(screen).size(), 4);
    EXPECT_EQ(child<QLabel>(screen, "lblTextCaption")->text(), QStringLiteral("達成状況"));
    screen.prepare(QStringLiteral("1"), QString());
    EXPECT_EQ(child<QLabel>(screen, "lblHeading")->text(), QStringLiteral("【達成目標】"));
    EXPECT_EQ(visibleListCaptions(screen).last(), QStringLiteral("【達成目標】体重他"));
}

// whenModal's callback drives the dialog while ask holds it open, and clicking OK ends it. ask
// then returns true and writes the working text back into text. The padded phrase " 体重を3kg減らす。 "
// is appended trimmed, with no separator between phrases.
TEST_F(PhraseDialog2024Test, DoubleClicksAppendPhrasesAndOkReturnsTheText) {
    addPhrase(2, 1, 1, QStringLiteral("HbA1cを7.0未満にする。"));
    addPhrase(2, 1, 2, QStringLiteral(" 体重を3kg減らす。 "));
    PhraseDialog2024 screen(clinic);
    QString text = QStringLiteral("前の文");
    test::whenModal<PhraseDialog2024>([this](PhraseDialog2024& shown) {
        doubleClickRow(grid(shown, 1), 0);
        doubleClickRow(grid(shown, 1), 1);
        click(child<QPushButton>(shown, "btnOK"));
    });
    EXPECT_TRUE(screen.ask(QStringLiteral("1"), text));
    EXPECT_EQ(text, QStringLiteral("前の文HbA1cを7.0未満にする。体重を3kg減らす。"));
}

// Return and keypad Enter both append the phrase of the current row without closing the dialog.
// Down then Return appends row 1, and Up then Enter appends row 0. The result therefore follows
// the key order, not the row order.
TEST_F(PhraseDialog2024Test, EnterInAListAppendsThePhraseOfItsCurrentRow) {
    addPhrase(2, 1, 1, QStringLiteral("HbA1cを7.0未満にする。"));
    addPhrase(2, 1, 2, QStringLiteral("体重を3kg減らす。"));
    PhraseDialog2024 screen(clinic);
    QString text = QStringLiteral("前の文");
    test::whenModal<PhraseDialog2024>([this](PhraseDialog2024& shown) {
        QTableWidget* list = grid(shown, 1);
        list->setFocus();
        list->setCurrentCell(0, 0);
        // The arrow key moves to the second phrase; Enter appends it, and
        // the dialog stays open.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_TRUE(shown.isVisible());
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Enter);
        click(child<QPushButton>(shown, "btnOK"));
    });
    EXPECT_TRUE(screen.ask(QStringLiteral("1"), text));
    EXPECT_EQ(text, QStringLiteral("前の文体重を3kg減らす。HbA1cを7.0未満にする。"));
}

// A phrase appended before Cancel is thrown away: ask returns false and leaves text as it was.
TEST_F(PhraseDialog2024Test, CancelAndClearLeaveTheGivenText) {
    addPhrase(2, 1, 1, QStringLiteral("HbA1cを7.0未満にする。"));
    PhraseDialog2024 screen(clinic);
    QString text = QStringLiteral("前の文");
    test::whenModal<PhraseDialog2024>([this](PhraseDialog2024& shown) {
        doubleClickRow(grid(shown, 1), 0);
        click(child<QPushButton>(shown, "btnCancel"));
    });
    EXPECT_FALSE(screen.ask(QStringLiteral("1"), text));
    EXPECT_EQ(text, QStringLiteral("前の文"));

    // "クリア" empties the working text; OK then returns it empty.
    test::whenModal<PhraseDialog2024>([](PhraseDialog2024& shown) {
        click(child<QPushButton>(shown, "btnClear"));
        EXPECT_EQ(child<QPlainTextEdit>(shown, "WorkingText")->toPlainText(), QString());
        click(child<QPushButton>(shown, "btnOK"));
    });
    EXPECT_TRUE(screen.ask(QStringLiteral("1"), text));
    EXPECT_EQ(text, QString());
}

// With an empty entry, adding shows a message, turns on the red frame, moves focus to the entry
// and stores nothing. A padded text is then stored trimmed under kind 4 and the first subject, 8.
// As the first phrase of that subject it gets TK_CD 1, NUM "①" and UKBN 1, is stamped from the
// fixed clock, and is shown labelled "(1)".
TEST_F(PhraseDialog2024Test, AddingNeedsTextAndNumbersTheFirstPhraseOfASubject) {
    PhraseDialog2024 screen(clinic);
    screen.prepare(QStringLiteral("3"), QString());
    test::showActive(&screen);
    auto* frame = child<RedFrameEntry>(screen, "frameNewPhrase");
    auto* entry = child<QLineEdit>(screen, "NewPhrase");

    click(child<QPushButton>(screen, "btnAdd"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("空欄です。赤枠内に何か入力してください")});
    EXPECT_TRUE(frame->redFrame());
    EXPECT_EQ(screen.focusWidget(), entry);
    EXPECT_TRUE(phrases2024(4).isEmpty());

    typeInto(entry, QStringLiteral(" 薬を忘れずに飲む "));
    click(child<QPushButton>(screen, "btnAdd"));
    EXPECT_FALSE(frame->redFrame());
    const Phrase2024Records stored = phrases2024(4);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].TK_KBN, 4);
    EXPECT_EQ(stored[0].TK_KBN2, 8);
    EXPECT_EQ(stored[0].TK_CD, 1);
    EXPECT_EQ(stored[0].NUM, QStringLiteral("①"));
    EXPECT_EQ(stored[0].UKBN, 1);
    EXPECT_EQ(stored[0].NAIYO, QStringLiteral("薬を忘れずに飲む"));
    EXPECT_EQ(stored[0].RDATE, QStringLiteral("20260401"));
    EXPECT_EQ(stored[0].RTIME, QStringLiteral("112233"));
    EXPECT_EQ(entry->text(), QString());
    EXPECT_EQ(column(grid(screen, 1), 1), QStringList{QStringLiteral("薬を忘れずに飲む")});
    EXPECT_EQ(column(grid(screen, 1), 0), QStringList{QStringLiteral("(1)")});

    // A second subject chosen in the list.
    auto* subjects = child<QComboBox>(screen, "Subjects");
    // Index 2 is the third subject, so the phrase lands in list 3. Afterwards the subject box goes
    // back to its first entry.
    subjects->setCurrentIndex(2);
    typeInto(entry, QStringLiteral("毎日歩く"));
    click(child<QPushButton>(screen, "btnAdd"));
    EXPECT_EQ(column(grid(screen, 3), 1), QStringList{QStringLiteral("毎日歩く")});
    EXPECT_EQ(subjects->currentIndex(), 0);
}

// Row 2 of list 2 holds the phrase with TK_CD 5. The change dialog's callback is registered before
// the Change button is clicked, because that click opens the dialog modally.
TEST_F(PhraseDialog2024Test, ChangingKeepsTheKeyAndTheRowLabel) {
    addPhrase(4, 9, 1, QStringLiteral("野菜から食べる"));
    addPhrase(4, 9, 2, QStringLiteral("腹八分目"));
    addPhrase(4, 9, 5, QStringLiteral("夜食をやめる"));
    PhraseDialog2024 screen(clinic);
    screen.prepare(QStringLiteral("3"), QString());
    test::showActive(&screen);
    clickRow(grid(screen, 2), 2);

    // When the change dialog is cancelled, no message is shown and the phrase stays as it was.
    test::whenModal<PhraseChangeDialog>([](PhraseChangeDialog& shown) {
        EXPECT_EQ(child<QLineEdit>(shown, "PhraseBefore")->text(), QStringLiteral("夜食をやめる"));
        click(child<QPushButton>(shown, "btnCancel"));
    });
    click(child<QPushButton>(screen, "btnChange"));
    EXPECT_TRUE(messages.entries().isEmpty());

    // On OK, the padded text is stored trimmed, and TK_KBN2 9 and TK_CD 5 are kept. NUM becomes
    // the row label "(3)" rather than a renumbered code, UKBN becomes 3, and the new phrase entry
    // is emptied.
    test::whenModal<PhraseChangeDialog>([](PhraseChangeDialog& shown) {
        typeInto(child<QLineEdit>(shown, "PhraseAfter"), QStringLiteral(" 夜９時以降は食べない "));
        click(child<QPushButton>(shown, "btnOK"));
    });
    click(child<QPushButton>(screen, "btnChange"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("更新しました")});
    const Phrase2024Records stored = phrases2024(4);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[2].TK_KBN2, 9);
    EXPECT_EQ(stored[2].TK_CD, 5);
    EXPECT_EQ(stored[2].NAIYO, QStringLiteral("夜９時以降は食べない"));
    EXPECT_EQ(stored[2].NUM, QStringLiteral("(3)"));
    EXPECT_EQ(stored[2].UKBN, 3);
    EXPECT_EQ(child<QLineEdit>(screen, "NewPhrase")->text(), QString());
    EXPECT_EQ(column(grid(screen, 2), 1).last(), QStringLiteral("夜９時以降は食べない"));
}

// With no row selected, the question is still asked, with an empty phrase name in front of the
// suffix. A yes answer then deletes nothing.
TEST_F(PhraseDialog2024Test, DeletingAsksFirstAndNeedsASelection) {
    addPhrase(1, 4, 1, QStringLiteral("体重が減った"));
    PhraseDialog2024 screen(clinic);
    screen.prepare(QStringLiteral("0"), QString());
    test::showActive(&screen);

    // Nothing selected: the question, then nothing.
    messages.queueAnswer(true);
    click(child<QPushButton>(screen, "btnDelete"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("を削除していいですか？")});
    EXPECT_EQ(phrases2024(1).size(), 1);

    // Clearing the recorded messages here makes the expectation below hold only the two questions
    // and the confirmation from this part.
    messages.clear();
    clickRow(grid(screen, 4), 0);
    // A no answer keeps the phrase. A yes answer deletes it, reports "削除しました", and the emptied
    // list falls back to one empty row.
    messages.queueAnswer(false);
    click(child<QPushButton>(screen, "btnDelete"));
    EXPECT_EQ(phrases2024(1).size(), 1);
    messages.queueAnswer(true);
    click(child<QPushButton>(screen, "btnDelete"));
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("体重が減ったを削除していいですか？"),
                                             QStringLiteral("体重が減ったを削除していいですか？"),
                                             QStringLiteral("削除しました")}));
    EXPECT_TRUE(phrases2024(1).isEmpty());
    EXPECT_EQ(column(grid(screen, 4), 1), QStringList{QString()});
}

// In the 2022 screens TK_KBN is a letter code, not a number. This fixture holds no clock, so the
// adding test makes its own.
class PhraseDialog2022Test : public ::testing::Test, protected test::PlanDatabase {
protected:
    void addPhrase(const char* code, int cd, const QString& text) {
        Phrase2022Record t;
        t.TK_KBN = QString::fromLatin1(code);
        t.TK_CD = cd;
        t.NAIYO = text;
        t.RDATE = QStringLiteral("20220101");
        t.RTIME = QStringLiteral("090000");
        ASSERT_TRUE(clinic.phrases.insert2022(t));
    }
    QTableWidget* grid(const PhraseDialog2022& screen, int list) {
        return screen.findChild<QTableWidget*>(QStringLiteral("gridPhrases%1").arg(list));
    }
    test::RecordingMessenger messages;
};

// Switching the kind starts the working text again from the text given to prepare, dropping
// phrases appended under the old kind. After OK, the result is read straight from m_accepted and
// m_workingText, because here the screen is shown directly rather than through ask.
TEST_F(PhraseDialog2022Test, SwitchingTheKindStartsAgainFromTheEditorsText) {
    addPhrase("tk", 1001, QStringLiteral("共通の達成目標"));
    addPhrase("kd", 1001, QStringLiteral("糖尿病の行動目標"));
    PhraseDialog2022 screen(clinic);
    screen.prepare(QStringLiteral("0"), QStringLiteral("元の文"));
    test::showActive(&screen);
    EXPECT_EQ(child<QLabel>(screen, "ListLabel1")->text(), QStringLiteral("【達成目標】共通"));
    doubleClickRow(grid(screen, 1), 0);
    EXPECT_EQ(screen.workingText(), QStringLiteral("元の文共通の達成目標"));

    click(child<QRadioButton>(screen, "KindChoice2"));
    EXPECT_EQ(child<QLabel>(screen, "ListLabel2")->text(), QStringLiteral("【行動目標】糖尿病"));
    EXPECT_EQ(screen.workingText(), QStringLiteral("元の文"));
    doubleClickRow(grid(screen, 2), 0);
    click(child<QPushButton>(screen, "btnOK"));
    EXPECT_TRUE(screen.m_accepted);
    EXPECT_EQ(screen.m_workingText, QStringLiteral("元の文糖尿病の行動目標"));
}

// Kind "1" with the third subject files the phrase under code "kh". As the first phrase there it
// gets TK_CD 1001, and its date comes from the local clock. The 2022 lists show the text in column
// 0, not column 1 as in 2024.
TEST_F(PhraseDialog2022Test, AddingGoesToTheCategoryOfKindAndGroup) {
    const FixedClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    PhraseDialog2022 screen(clinic);
    screen.prepare(QStringLiteral("1"), QString());
    test::showActive(&screen);
    child<QComboBox>(screen, "Subjects")->setCurrentIndex(2);
    typeInto(child<QLineEdit>(screen, "NewPhrase"), QStringLiteral("減塩を続ける"));
    click(child<QPushButton>(screen, "btnAdd"));
    Phrase2022Records all;
    clinic.phrases.list2022(all);
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].TK_KBN, QStringLiteral("kh"));
    EXPECT_EQ(all[0].TK_CD, 1001);
    EXPECT_EQ(all[0].RDATE, QStringLiteral("20260401"));
    EXPECT_EQ(column(grid(screen, 3), 0), QStringList{QStringLiteral("減塩を続ける")});
}

// Adding a phrase reloads the list but leaves the working text with the phrase appended before.
TEST_F(PhraseDialog2022Test, AddingAPhraseKeepsThePhrasesAppendedSoFar) {
    addPhrase("tk", 1001, QStringLiteral("共通の達成目標"));
    PhraseDialog2022 screen(clinic);
    screen.prepare(QStringLiteral("0"), QStringLiteral("元の文"));
    test::showActive(&screen);
    doubleClickRow(grid(screen, 1), 0);
    typeInto(child<QLineEdit>(screen, "NewPhrase"), QStringLiteral("体重を測る"));
    click(child<QPushButton>(screen, "btnAdd"));
    EXPECT_EQ(column(grid(screen, 1), 0),
              (QStringList{QStringLiteral("共通の達成目標"), QStringLiteral("体重を測る")}));
    EXPECT_EQ(screen.workingText(), QStringLiteral("元の文共通の達成目標"));
}

// A double click alone does not select the row for deletion, so the question names no phrase and
// the record stays. Only a fresh single click lets the next delete name the phrase and remove it.
TEST_F(PhraseDialog2022Test, APhraseUsedByADoubleClickIsDeletedOnlyWhenPickedAgain) {
    addPhrase("tk", 1001, QStringLiteral("共通の達成目標"));
    PhraseDialog2022 screen(clinic);
    screen.prepare(QStringLiteral("0"), QString());
    test::showActive(&screen);
    doubleClickRow(grid(screen, 1), 0);

    // The question names no phrase, and nothing is deleted.
    messages.queueAnswer(true);
    click(child<QPushButton>(screen, "btnDelete"));
    Phrase2022Records all;
    clinic.phrases.list2022(all);
    EXPECT_EQ(all.size(), 1);

    // Clearing the messages here makes the expectation below hold only this round's question and
    // confirmation.
    messages.clear();
    clickRow(grid(screen, 1), 0);
    messages.queueAnswer(true);
    click(child<QPushButton>(screen, "btnDelete"));
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("共通の達成目標を削除していいですか？"),
                                             QStringLiteral("削除しました")}));
    all.clear();
    clinic.phrases.list2022(all);
    EXPECT_TRUE(all.isEmpty());
}

} // namespace
} // namespace tesmarin

// The side dialogs of the plan editors: count, age, date and doctor names.

#include "PlanTestSupport.h"
#include "core/Clock.h"
#include "plan/screens/dialogs/AgeDialog.h"
#include "plan/screens/dialogs/ContinuationCountDialog.h"
#include "plan/screens/dialogs/DatePickerDialog.h"
#include "plan/screens/dialogs/DoctorNamesDialog.h"
#include "plan/screens/phrases/PhraseChangeDialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tesmarin {
namespace {

using test::child;
using test::click;
using test::typeInto;

// Each case opens a fresh dialog prepared with 2, types the text and presses OK. A refused entry
// keeps the dialog open, leaves m_count at the prepared 2 and raises exactly one warning. An
// accepted entry closes the dialog and stores the parsed number: " 12 " shows that surrounding
// spaces are tolerated, and "-1" shows that a negative number passes where zero does not.
TEST(CountDialog, RefusesZeroAndTextAndAcceptsAnyOtherWholeNumber) {
    struct Case {
        QString typed;
        bool closes;
        int count;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), false, 2},
        {QStringLiteral("0"), false, 2},
        {QString(), false, 2},
        {QStringLiteral("3"), true, 3},
        {QStringLiteral(" 12 "), true, 12},
        {QStringLiteral("-1"), true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Created inside the loop, so each case checks only the messages its own dialog raised.
        test::RecordingMessenger messages;
        ContinuationCountDialog dialog;
        // The prepared count is what the "before" label shows and what m_count keeps when an entry
        // is refused.
        dialog.prepare(2);
        // The dialog must be shown and active so that the focus check means something and so that
        // isVisible can tell a close from a refusal.
        test::showActive(&dialog);
        EXPECT_EQ(child<QLabel>(dialog, "lblBefore")->text(), QStringLiteral("2"));
        EXPECT_EQ(dialog.focusWidget(), child<QLineEdit>(dialog, "CountAfter"));
        typeInto(child<QLineEdit>(dialog, "CountAfter"), c.typed);
        click(child<QPushButton>(dialog, "btnOK"));
        // Still visible after OK means the entry was refused.
        EXPECT_EQ(dialog.isVisible(), !c.closes);
        EXPECT_EQ(dialog.m_count, c.count);
        if (c.closes) {
            EXPECT_TRUE(messages.entries().isEmpty());
        } else {
            ASSERT_EQ(messages.entries().size(), 1);
            EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
        }
    }
}

// ask runs the dialog modally, so the whenModal callback set up beforehand is what types and
// presses the button once the dialog is up.
TEST(CountDialog, CancelKeepsTheCountGiven) {
    ContinuationCountDialog dialog;
    int count = 4;
    test::whenModal<ContinuationCountDialog>([](ContinuationCountDialog& shown) {
        typeInto(child<QLineEdit>(shown, "CountAfter"), QStringLiteral("9"));
        click(child<QPushButton>(shown, "btnCancel"));
    });
    // ask returns true after Cancel as well, so only the count itself tells Cancel from OK: it
    // stays at 4 here.
    EXPECT_TRUE(dialog.ask(count));
    EXPECT_EQ(count, 4);

    // The same dialog object is asked again, starting from the unchanged 4, and OK now writes the
    // typed 9 back.
    test::whenModal<ContinuationCountDialog>([](ContinuationCountDialog& shown) {
        typeInto(child<QLineEdit>(shown, "CountAfter"), QStringLiteral("9"));
        click(child<QPushButton>(shown, "btnOK"));
    });
    EXPECT_TRUE(dialog.ask(count));
    EXPECT_EQ(count, 9);
}

// Unlike the count dialog, zero is accepted and a negative number is refused. A refusal keeps
// m_age at the prepared 64 and shows the one fixed warning text.
TEST(AgeDialog, AcceptsZeroAndRefusesNegativeAndText) {
    struct Case {
        QString typed;
        bool closes;
    };
    const Case cases[] = {
        {QStringLiteral("0"), true},    {QStringLiteral("81"), true}, {QStringLiteral("-5"), false},
        {QStringLiteral("abc"), false}, {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        test::RecordingMessenger messages;
        AgeDialog dialog;
        // The "before" field is filled from the prepared age and is read-only, so only AgeAfter
        // can be typed into.
        dialog.prepare(64);
        test::showActive(&dialog);
        EXPECT_EQ(child<QLineEdit>(dialog, "AgeBefore")->text(), QStringLiteral("64"));
        EXPECT_TRUE(child<QLineEdit>(dialog, "AgeBefore")->isReadOnly());
        typeInto(child<QLineEdit>(dialog, "AgeAfter"), c.typed);
        click(child<QPushButton>(dialog, "btnOK"));
        EXPECT_EQ(dialog.isVisible(), !c.closes);
        if (c.closes) {
            // The stored age is the typed text as a number: "0" gives 0 and "81" gives 81.
            EXPECT_EQ(dialog.m_age, c.typed.toInt());
            EXPECT_TRUE(messages.entries().isEmpty());
        } else {
            EXPECT_EQ(dialog.m_age, 64);
            EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("年齢が数字ではありません")});
        }
    }
}

TEST(AgeDialog, NoAgeGivenShowsABlankStartAndCancelKeepsIt) {
    // No birthday, or one in the future: the editor's label shows no age,
    // and neither does the dialog.
    for (int given : {-1, -4}) {
        // A negative age given to prepare shows as a blank "before" field rather than as the
        // number.
        AgeDialog dialog;
        dialog.prepare(given);
        EXPECT_EQ(child<QLineEdit>(dialog, "AgeBefore")->text(), QString());
        test::whenModal<AgeDialog>([](AgeDialog& shown) { click(child<QPushButton>(shown, "btnCancel")); });
        // ask returns the age itself rather than a flag, and Cancel hands back the given negative
        // unchanged, so the caller still sees that no age is known.
        EXPECT_EQ(dialog.ask(given), given);
    }
}

// Three asks on one dialog, each after typing 50 into AgeAfter.
TEST(AgeDialog, CancelAndTheCloseBoxReturnTheAgeGiven) {
    AgeDialog dialog;
    test::whenModal<AgeDialog>([](AgeDialog& shown) {
        typeInto(child<QLineEdit>(shown, "AgeAfter"), QStringLiteral("50"));
        click(child<QPushButton>(shown, "btnCancel"));
    });
    EXPECT_EQ(dialog.ask(64), 64);
    test::whenModal<AgeDialog>([](AgeDialog& shown) {
        typeInto(child<QLineEdit>(shown, "AgeAfter"), QStringLiteral("50"));
        shown.close();
    });
    // Closing with the close box counts as Cancel: the given 64 comes back and the typed 50 is
    // dropped.
    EXPECT_EQ(dialog.ask(64), 64);
    test::whenModal<AgeDialog>([](AgeDialog& shown) {
        typeInto(child<QLineEdit>(shown, "AgeAfter"), QStringLiteral("50"));
        click(child<QPushButton>(shown, "btnOK"));
    });
    // Only OK returns the typed value.
    EXPECT_EQ(dialog.ask(64), 50);
}

// The fixed clock makes the calendar open on 2026-04-10, so the expected dates do not depend on
// the real day.
TEST(DatePicker, ReturnsTheDayClickedOrNothing) {
    const FixedClock clock(QDateTime(QDate(2026, 4, 10), QTime(9, 0)));
    DatePickerDialog dialog;

    // OK before clicking a day: nothing.
    test::whenModal<DatePickerDialog>([](DatePickerDialog& shown) {
        EXPECT_EQ(shown.calendar()->selectedDate(), QDate(2026, 4, 10));
        click(child<QPushButton>(shown, "btnOK"));
    });
    // The date starts out valid so that an invalid date after ask proves the dialog overwrote it.
    QDate date(2000, 1, 1);
    EXPECT_TRUE(dialog.ask(date));
    // The preselected day alone does not count as a choice: OK without a click still yields an
    // invalid date.
    EXPECT_FALSE(date.isValid());

    // A day clicked, then OK.
    test::whenModal<DatePickerDialog>([](DatePickerDialog& shown) {
        // The selection is set and clicked is emitted by hand, because setSelectedDate does not
        // emit clicked, and the dialog takes its day from that signal.
        shown.calendar()->setSelectedDate(QDate(2026, 4, 3));
        Q_EMIT shown.calendar()->clicked(QDate(2026, 4, 3));
        click(child<QPushButton>(shown, "btnOK"));
    });
    EXPECT_TRUE(dialog.ask(date));
    EXPECT_EQ(date, QDate(2026, 4, 3));

    // A day clicked, then Cancel: nothing.
    test::whenModal<DatePickerDialog>([](DatePickerDialog& shown) {
        // Cancel discards a day that was already clicked, leaving the date invalid.
        Q_EMIT shown.calendar()->clicked(QDate(2026, 4, 3));
        click(child<QPushButton>(shown, "btnCancel"));
    });
    EXPECT_TRUE(dialog.ask(date));
    EXPECT_FALSE(date.isValid());
}

TEST(DatePicker, ADayChosenWithTheKeyboardCounts) {
    const FixedClock clock(QDateTime(QDate(2026, 4, 10), QTime(9, 0)));
    DatePickerDialog dialog;
    dialog.prepare();
    test::showActive(&dialog);
    // The day grid is a child of QCalendarWidget with this internal object name; the key presses
    // must reach it rather than the calendar widget itself.
    QWidget* view = dialog.calendar()->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview"));
    // ASSERT stops the test instead of dereferencing a null pointer if the grid is not found under
    // that name.
    ASSERT_NE(view, nullptr);
    view->setFocus();
    // From the preselected 2026-04-10, Right moves the selection to 04-11, and Return then
    // activates that day.
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(dialog.m_date, QDate(2026, 4, 11));
    // Enter on the day also closes the dialog with it, as OK does.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

class DoctorDialogTest : public ::testing::Test, protected test::PlanDatabase {
protected:
    // Reads column 0 of every grid row. A row without an item reads as an empty string, so an
    // empty list still shows as one blank entry.
    QStringList listed(const DoctorNamesDialog& dialog) {
        const auto* grid = child<QTableWidget>(dialog, "gridDoctors");
        QStringList names;
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QTableWidgetItem* item = grid->item(row, 0);
            names.append(item == nullptr ? QString() : item->text());
        }
        return names;
    }
    // Both are fixture members, so every test collects its messages, and stored registration times
    // come from 2026-04-01 08:30.
    test::RecordingMessenger messages;
    FixedClock clock{QDateTime(QDate(2026, 4, 1), QTime(8, 30, 0))};
};

TEST_F(DoctorDialogTest, ListsDoctorsOnly) {
    // An entry of kind 2 is left out of the list.
    addDoctor(1, QStringLiteral("看護 花子"), 2);
    DoctorNamesDialog dialog(clinic);
    dialog.prepare();
    // With nothing to list, the grid still holds a single blank row.
    EXPECT_EQ(listed(dialog), QStringList{QString()});
    addDoctor(2, QStringLiteral("佐藤 一郎"), 1);
    addDoctor(3, QStringLiteral("脈拍 記録"), 1);
    // rebuildList reloads from the database. The kind-1 entry named "脈拍 記録" is left out as well,
    // so only one name appears.
    dialog.rebuildList();
    EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("佐藤 一郎")});
}

TEST_F(DoctorDialogTest, RegistersNamesAndRefusesABlank) {
    DoctorNamesDialog dialog(clinic);
    dialog.prepare();
    test::showActive(&dialog);
    // Adding with an empty name field shows the blank warning and stores nothing.
    click(child<QPushButton>(dialog, "btnAdd"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("ブランクです。医師名を入力してください")});
    EXPECT_TRUE(doctors().isEmpty());

    messages.clear();
    // Spaces on both sides, to show that the name is stored trimmed while the field keeps the text
    // as typed.
    typeInto(child<QLineEdit>(dialog, "DoctorName"), QStringLiteral(" 鈴木 次郎 "));
    click(child<QPushButton>(dialog, "btnAdd"));
    // A second add of the same name is accepted too: the dialog performs no duplicate check, and
    // two rows are stored.
    click(child<QPushButton>(dialog, "btnAdd"));
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("登録完了しました。"), QStringLiteral("登録完了しました。")}));
    const DoctorRecords rows = doctors();
    ASSERT_EQ(rows.size(), 2);
    // Each add takes the next code, 1 and then 2.
    EXPECT_EQ(rows[0].DR_CD, 1);
    EXPECT_EQ(rows[1].DR_CD, 2);
    EXPECT_EQ(rows[1].DR_NM, QStringLiteral("鈴木 次郎"));
    EXPECT_EQ(rows[1].KBN, 1);
    // The date and time come from the fixture clock, formatted as yyyyMMdd and HHmmss.
    EXPECT_EQ(rows[1].RDATE, QStringLiteral("20260401"));
    EXPECT_EQ(rows[1].RTIME, QStringLiteral("083000"));
    EXPECT_EQ(listed(dialog), (QStringList{QStringLiteral("鈴木 次郎"), QStringLiteral("鈴木 次郎")}));
    // The entry keeps its text.
    EXPECT_EQ(child<QLineEdit>(dialog, "DoctorName")->text(), QStringLiteral(" 鈴木 次郎 "));
}

TEST_F(DoctorDialogTest, DeletesTheSelectedNameAfterTheQuestion) {
    addDoctor(1, QStringLiteral("佐藤 一郎"), 1);
    addDoctor(5, QStringLiteral("鈴木 次郎"), 1);
    DoctorNamesDialog dialog(clinic);
    dialog.prepare();
    test::showActive(&dialog);
    auto* grid = child<QTableWidget>(dialog, "gridDoctors");
    // Row geometry exists only once the dialog is shown. Clicking the centre of row 1 selects the
    // second name as a user would.
    const QRect second = grid->visualItemRect(grid->item(1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());

    // The queued reply answers the confirmation question: No leaves both rows in place.
    messages.queueAnswer(false);
    click(child<QPushButton>(dialog, "btnDelete"));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("鈴木 次郎を削除してもよろしいでしょうか？")});
    EXPECT_EQ(doctors().size(), 2);

    messages.clear();
    // With Yes, only the selected doctor (code 5) is removed, a completion message follows, and
    // the grid is rebuilt from the remaining row.
    messages.queueAnswer(true);
    click(child<QPushButton>(dialog, "btnDelete"));
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("鈴木 次郎を削除してもよろしいでしょうか？"),
                                             QStringLiteral("削除完了しました。")}));
    const DoctorRecords rows = doctors();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].DR_CD, 1);
    EXPECT_EQ(listed(dialog), QStringList{QStringLiteral("佐藤 一郎")});
}

namespace {

// The default button of a dialog (pressed by Enter), or nullptr.
QPushButton* defaultButton(const QDialog& dialog) {
    // Returns the first child button marked default, or nullptr if there is none.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->isDefault())
            return button;
    }
    return nullptr;
}

} // namespace

TEST(DialogKeys, EveryDialogHasItsDefaultButtonAndEscapePressesItsCancel) {
    // Lives for the whole loop, because the doctor dialog's factory needs its clinic.
    test::PlanDatabase database;
    struct Case {
        // A factory, so each case builds and destroys its own dialog.
        std::function<std::unique_ptr<QDialog>()> make;
        const char* defaultButton;
        const char* cancelButton;
    };
    const Case cases[] = {
        {[] { return std::make_unique<AgeDialog>(); }, "btnOK", "btnCancel"},
        {[] { return std::make_unique<ContinuationCountDialog>(); }, "btnOK", "btnCancel"},
        {[] { return std::make_unique<DatePickerDialog>(); }, "btnOK", "btnCancel"},
        {[] { return std::make_unique<PhraseChangeDialog>(); }, "btnOK", "btnCancel"},
        {[&database] { return std::make_unique<DoctorNamesDialog>(database.clinic); }, "btnAdd", "btnClose"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<QDialog> dialog = c.make();
        // The dialog's object name identifies which case failed.
        SCOPED_TRACE(dialog->objectName().toStdString());
        test::showActive(dialog.get());
        QPushButton* byDefault = defaultButton(*dialog);
        ASSERT_NE(byDefault, nullptr);
        EXPECT_EQ(byDefault->objectName(), QLatin1String(c.defaultButton));
        // Escape does what the cancel button does.
        bool cancelled = false;
        // Plain QDialog handling of Escape only calls reject(), so a click counted here proves
        // that Escape goes through the cancel button itself.
        QObject::connect(child<QPushButton>(*dialog, c.cancelButton), &QPushButton::clicked,
                         [&cancelled] { cancelled = true; });
        // The key goes to the focused widget, where a real key press would arrive, falling back to
        // the dialog when nothing has focus.
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused != nullptr ? focused : dialog.get(), Qt::Key_Escape);
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST(DialogKeys, EnterInTheFieldPressesOkAndEnterOnAFocusedButtonPressesThatButton) {
    test::RecordingMessenger messages;
    ContinuationCountDialog count;
    count.prepare(2);
    test::showActive(&count);
    auto* field = child<QLineEdit>(count, "CountAfter");
    typeInto(field, QStringLiteral("5"));
    // Return in the field reaches the dialog's default OK button, which accepts the typed 5 and
    // closes the dialog.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(count.isVisible());
    EXPECT_EQ(count.result(), QDialog::Accepted);
    EXPECT_EQ(count.m_count, 5);

    // A refused entry is refused once, not once per way Enter is heard.
    AgeDialog age;
    // Return in the field could be handled both by the field and by the default button. The single
    // message checked below shows that the refusal runs only once.
    age.prepare(64);
    test::showActive(&age);
    typeInto(child<QLineEdit>(age, "AgeAfter"), QStringLiteral("abc"));
    QTest::keyClick(child<QLineEdit>(age, "AgeAfter"), Qt::Key_Return);
    EXPECT_TRUE(age.isVisible());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("年齢が数字ではありません")});
    // "キャンセル" focused: Enter presses it.
    child<QPushButton>(age, "btnCancel")->setFocus();
    // A focused push button takes Return for itself instead of the default OK, so the dialog
    // closes with m_age still at 64.
    QTest::keyClick(child<QPushButton>(age, "btnCancel"), Qt::Key_Return);
    EXPECT_FALSE(age.isVisible());
    EXPECT_EQ(age.m_age, 64);
}

} // namespace
} // namespace tesmarin

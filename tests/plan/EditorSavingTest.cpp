// Saving from the plan editors: serials and replacement, "前回DO", the
// checks, the working copy, the dialogs of date, count and age, the rules
// while typing, the template screen, doctors, failures and leaving.

#include "EditorTestSupport.h"
#include "core/AppSettings.h"
#include "plan/screens/dialogs/AgeDialog.h"
#include "plan/screens/dialogs/ContinuationCountDialog.h"
#include "plan/screens/dialogs/DatePickerDialog.h"
#include "plan/screens/dialogs/DoctorNamesDialog.h"
#include "plan/screens/phrases/PhraseDialog2024.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::click;
using test::EditorTest;
using test::leave;

// Saving tests use the plain editor fixture with no extra setup.
class EditorSaving : public EditorTest {};

// The row key is patient and creation date. A second save on the same date replaces the row
// instead of adding one, and CNT counts the saves.
TEST_F(EditorSaving, SavingTwiceWithOneDateLeavesOneRowAndRaisesTheSerial) {
    {
        const auto editor = openNew();
        typeAndLeave(*editor, PlanField::GoalWeight, QStringLiteral("60"));
        saveAndClose(*editor);
        EXPECT_FALSE(editor->isVisible());
    }
    std::optional<StoredPlan> first = plan(QStringLiteral("000123"), QStringLiteral("20260401"));
    ASSERT_TRUE(first);
    // After the first save, CNT is 1 and the continuation count COUNT is 1. PDATE, the printed
    // date, equals the key date.
    EXPECT_EQ(first->CNT, 1);
    EXPECT_EQ(first->COUNT, 1);
    EXPECT_EQ(first->TAIJYU2, QStringLiteral("60"));
    EXPECT_EQ(first->PDATE, QStringLiteral("20260401"));
    // The save time is stored as hhmmss. The fixture fixes the clock, so the value is constant.
    EXPECT_EQ(first->RTIME, QStringLiteral("101500"));
    {
        const auto editor = openStored(QStringLiteral("20260401"), 1);
        type(*editor, PlanField::AchievementGoal, QStringLiteral("体重を減らす"));
        saveAndClose(*editor);
    }
    const StoredPlanList rows = plans(QStringLiteral("000123"));
    ASSERT_EQ(rows.size(), 1);
    // The second save on 20260401 raises CNT to 2. The text typed on the stored plan is kept.
    EXPECT_EQ(rows[0].CNT, 2);
    EXPECT_EQ(rows[0].TASSEI, QStringLiteral("体重を減らす"));
    // The patient now has a plan and its main disease.
    EXPECT_EQ(patient(QStringLiteral("000123"))->LKBN, 1);
    EXPECT_EQ(patient(QStringLiteral("000123"))->SYUBYO, 1);
}

TEST_F(EditorSaving, PreviousPlanBecomesTheNextPlan) {
    // The previous plan has count 3 and carries measurements, goals, a blood-draw date, a doctor
    // and one tick. The test then checks which of these survive "前回DO".
    StoredPlan stored = test::basicPlan(QStringLiteral("000123"), QStringLiteral("20260301"), 3);
    stored.SINCHO = QStringLiteral("160");
    stored.TAIJYU1 = QStringLiteral("64");
    stored.TAIJYU2 = QStringLiteral("58");
    stored.SYUSYUKU1 = QStringLiteral("140");
    stored.KAKUCHO1 = QStringLiteral("90");
    stored.KETTO = QStringLiteral("130");
    stored.HBA1C1 = QStringLiteral("7.2");
    stored.SOKORE = QStringLiteral("220");
    stored.CHUSEI = QStringLiteral("150");
    stored.HDL = QStringLiteral("45");
    stored.LDL = QStringLiteral("140");
    stored.ETC2 = QStringLiteral("AST 30");
    stored.HUKUI1 = QStringLiteral("88");
    stored.TASSEI = QStringLiteral("達成目標");
    stored.SAIKETUDAY = QStringLiteral("20260220");
    stored.DR_NM = QStringLiteral("佐藤 一郎");
    stored.CB27 = 1;
    storePlan(stored);

    // The stored plan is opened with its count of 3.
    const auto editor = openStored(QStringLiteral("20260301"), 3);
    click(button(*editor, "btnCopyPrevious"));
    // The copy takes the next count, 3 + 1 = 4. The label writes the count in full-width digits.
    EXPECT_EQ(label(*editor, "lblPlanState")->text(), QStringLiteral("継続４回目"));
    EXPECT_EQ(editor->count(), 4);
    // The copy is dated today, 20260401. It is shown in the Japanese era form and kept as yyyymmdd
    // underneath.
    EXPECT_EQ(edit(*editor, PlanField::CreationDate)->text(), QStringLiteral("令和08年04月01日"));
    EXPECT_EQ(editor->screenValues().text(PlanField::CreationDateStored), QStringLiteral("20260401"));
    // Every measured value is blanked, because the new plan needs new measurements.
    for (PlanField name :
         {PlanField::Weight, PlanField::GoalBmi, PlanField::Systolic, PlanField::Diastolic, PlanField::Waist,
          PlanField::Glucose, PlanField::HbA1c, PlanField::TotalCholesterol, PlanField::Triglycerides,
          PlanField::HdlCholesterol, PlanField::LdlCholesterol, PlanField::OtherBloodTest})
        EXPECT_EQ(editor->screenValues().text(name), QString()) << name;
    // Height, goal weight, the blood-draw month ("02" from 20260220), the goal text and the stored
    // tick carry over.
    EXPECT_EQ(edit(*editor, PlanField::Height)->text(), QStringLiteral("160"));
    EXPECT_EQ(edit(*editor, PlanField::GoalWeight)->text(), QStringLiteral("58"));
    EXPECT_EQ(edit(*editor, PlanField::BloodDrawMonth)->text(), QStringLiteral("02"));
    EXPECT_EQ(memo(*editor, PlanField::AchievementGoal)->toPlainText(), QStringLiteral("達成目標"));
    EXPECT_TRUE(box(*editor, PlanField::DietBox)->isChecked());

    // Saving the copy adds a second row under the new date. The older row keeps its own count and
    // values.
    saveAndClose(*editor);
    const StoredPlanList rows = plans(QStringLiteral("000123"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].KDATE, QStringLiteral("20260301"));
    EXPECT_EQ(rows[0].COUNT, 3);
    EXPECT_EQ(rows[0].TAIJYU1, QStringLiteral("64"));
    EXPECT_EQ(rows[0].CNT, 1);
    EXPECT_EQ(rows[1].KDATE, QStringLiteral("20260401"));
    EXPECT_EQ(rows[1].COUNT, 4);
    EXPECT_EQ(rows[1].TAIJYU1, QString());
    EXPECT_EQ(rows[1].TAIJYU2, QStringLiteral("58"));
    EXPECT_EQ(rows[1].CNT, 2);
    // The waist of the older form, not shown, is a measured value too.
    EXPECT_EQ(rows[0].HUKUI1, QStringLiteral("88"));
    EXPECT_EQ(rows[1].HUKUI1, QString());
}

// Opening and saving a plan must not lose columns that the current editor never shows.
TEST_F(EditorSaving, AStoredPlanKeepsTheValuesTheEditorDoesNotShow) {
    // Columns of the 2022 form that the 2024 and 2026 editors have no
    // control for come back unchanged when the plan is saved there.
    for (PlanForm form : {PlanForm::Form2024, PlanForm::Form2026}) {
        // The trace names the form, so a failure shows which editor dropped a value.
        SCOPED_TRACE(static_cast<int>(form));
        StoredPlan stored = test::basicPlan(QStringLiteral("000123"), QStringLiteral("20260301"), 2);
        stored.TAIJYU2 = QStringLiteral("58"); // the goal a diabetes plan needs to be saved
        stored.HUKUI1 = QStringLiteral("88");
        stored.HUKUI2 = QStringLiteral("85");
        stored.MONSIN2 = 1;
        stored.MONSIN5 = 1;
        stored.UNDOHUKA = 1;
        stored.AGE = 71;
        storePlan(stored);
        {
            const auto editor = openStored(QStringLiteral("20260301"), 2, form);
            type(*editor, PlanField::AchievementGoal, QStringLiteral("歩く"));
            saveAndClose(*editor);
            // No message means the save went through without a check or question.
            EXPECT_TRUE(messages.entries().isEmpty());
        }
        const std::optional<StoredPlan> saved = plan(QStringLiteral("000123"), QStringLiteral("20260301"));
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->TASSEI, QStringLiteral("歩く"));
        EXPECT_EQ(saved->HUKUI1, QStringLiteral("88"));
        EXPECT_EQ(saved->HUKUI2, QStringLiteral("85"));
        // MONSIN1 was never set and stays 0, while the set ones stay 1. Unshown values are written
        // back exactly as read.
        EXPECT_EQ(saved->MONSIN1, 0);
        EXPECT_EQ(saved->MONSIN2, 1);
        EXPECT_EQ(saved->MONSIN5, 1);
        EXPECT_EQ(saved->UNDOHUKA, 1);
        EXPECT_EQ(saved->AGE, 71);
        EXPECT_EQ(saved->PATIENT_NO, QStringLiteral("000123"));
    }
}

// Disease 3 saves with no numeric goal. Disease 1 without a goal, or no disease at all, is refused
// with a warning.
TEST_F(EditorSaving, ChecksBeforeSavingRefuseWithoutDiseaseOrGoal) {
    // A dyslipidaemia plan needs no numeric goal.
    {
        const auto editor = openNew(PlanForm::Form2026, 3);
        saveAndClose(*editor);
        EXPECT_FALSE(editor->isVisible());
        EXPECT_TRUE(messages.entries().isEmpty());
        EXPECT_TRUE(plan(QStringLiteral("000123"), QStringLiteral("20260401")));
        // The patient's main disease follows the saved plan's disease, 3 here.
        EXPECT_EQ(patient(QStringLiteral("000123"))->SYUBYO, 3);
    }
    struct Case {
        int disease;
        QString message;
    };
    // Disease 1 alone needs a goal. Disease 0 means no disease box is ticked, which is refused
    // first.
    const Case cases[] = {{1, QStringLiteral("目標を設定してください")},
                          {0, QStringLiteral("主病のチェックがありません")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disease);
        messages.clear();
        const auto editor = openNew(PlanForm::Form2026, c.disease);
        type(*editor, PlanField::AchievementGoal, QStringLiteral("書きかけ"));
        // A refused save leaves the editor open with the typed text, and saveRefused reports it.
        saveAndClose(*editor);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(editor->saveRefused());
        ASSERT_EQ(messages.entries().size(), 1);
        EXPECT_EQ(messages.entries().first().text, c.message);
        EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
        EXPECT_EQ(memo(*editor, PlanField::AchievementGoal)->toPlainText(), QStringLiteral("書きかけ"));
        // The row saved by the first block still has CNT 1. Refused saves never write to it.
        EXPECT_EQ(plan(QStringLiteral("000123"), QStringLiteral("20260401"))->CNT, 1);
    }
}

// The disease boxes exclude one another. Ticking one unticks any other, so only the last one
// ticked stays.
TEST_F(EditorSaving, TickingADiseaseUnticksTheOthers) {
    const auto editor = openNew(PlanForm::Form2026, 1);
    tickBox(*editor, PlanField::Hypertension);
    tickBox(*editor, PlanField::Dyslipidaemia);
    EXPECT_FALSE(box(*editor, PlanField::Diabetes)->isChecked());
    EXPECT_FALSE(box(*editor, PlanField::Hypertension)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::Dyslipidaemia)->isChecked());
}

// Queues a handler for the next date picker. It selects the date and confirms with OK.
// setSelectedDate does not emit clicked, so the signal is emitted by hand for the dialog to react
// as it would to a click.
void pickDate(const QDate& date) {
    test::whenModal<DatePickerDialog>([date](DatePickerDialog& calendar) {
        calendar.calendar()->setSelectedDate(date);
        Q_EMIT calendar.calendar()->clicked(date);
        click(test::child<QPushButton>(calendar, "btnOK"));
    });
}

// Key 99999999 marks a working copy with no date. It keeps that key through saves until a real
// date is picked.
TEST_F(EditorSaving, WorkingCopyKeepsItsKeyUntilADateIsChosen) {
    StoredPlan copy = test::basicPlan(QStringLiteral("000123"), QStringLiteral("99999999"), 1);
    copy.TAIJYU2 = QStringLiteral("60");
    storePlan(copy);
    {
        const auto editor = openStored(QStringLiteral("99999999"), 1);
        // The working copy shows no creation date.
        EXPECT_EQ(edit(*editor, PlanField::CreationDate)->text(), QString());
        saveAndClose(*editor);
    }
    StoredPlanList rows = plans(QStringLiteral("000123"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].KDATE, QStringLiteral("99999999"));
    // A working copy is stored with an empty printed date. CNT rises as on any resave.
    EXPECT_EQ(rows[0].PDATE, QString());
    EXPECT_EQ(rows[0].CNT, 2);

    // A cancelled date changes nothing; a chosen one dates the plan.
    const auto editor = openStored(QStringLiteral("99999999"), 1);
    // The handler must be queued before the click, because the modal dialog blocks the click until
    // it closes.
    test::whenModal<DatePickerDialog>(
        [](DatePickerDialog& calendar) { click(test::child<QPushButton>(calendar, "btnCancel")); });
    click(button(*editor, "btnCreationDate"));
    // Cancelling the picker leaves the stored key untouched.
    EXPECT_EQ(editor->screenValues().text(PlanField::CreationDateStored), QStringLiteral("99999999"));
    pickDate(QDate(2026, 3, 20));
    click(button(*editor, "btnCreationDate"));
    EXPECT_EQ(edit(*editor, PlanField::CreationDate)->text(), QStringLiteral("令和08年03月20日"));
    EXPECT_EQ(editor->screenValues().text(PlanField::CreationDateStored), QStringLiteral("20260320"));
    saveAndClose(*editor);
    rows = plans(QStringLiteral("000123"));
    ASSERT_EQ(rows.size(), 1);
    // The saved row moves to the picked date: still one row, now keyed 20260320 and dated the same
    // on the sheet.
    EXPECT_EQ(rows[0].KDATE, QStringLiteral("20260320"));
    EXPECT_EQ(rows[0].PDATE, QStringLiteral("20260320"));
}

// Setting "2" for the creation date on the sheet stores a new plan with no printed date. The date
// appears only after one is picked.
TEST_F(EditorSaving, BlankPrintedDateUntilADateIsChosen) {
    set(settings::data::creationDateOnSheet, QStringLiteral("2"));
    {
        const auto editor = openNew(PlanForm::Form2026, 3);
        saveAndClose(*editor);
    }
    // The plan is keyed 20260401, yet its printed date is empty.
    EXPECT_EQ(plan(QStringLiteral("000123"), QStringLiteral("20260401"))->PDATE, QString());
    const auto editor = openStored(QStringLiteral("20260401"), 1);
    EXPECT_EQ(edit(*editor, PlanField::CreationDate)->text(), QString());
    pickDate(QDate(2026, 4, 1));
    click(button(*editor, "btnCreationDate"));
    saveAndClose(*editor);
    EXPECT_EQ(plan(QStringLiteral("000123"), QStringLiteral("20260401"))->PDATE, QStringLiteral("20260401"));
}

// The doctor name is written to the settings only after the plan row is stored. A settings file
// that cannot be written does not undo or block the save.
TEST_F(EditorSaving, NamesAreRememberedOnlyAfterASaveThatAnUnwritableSettingsFileDoesNotStop) {
    // A save the database refuses (an engine trigger) remembers nothing.
    exec(QStringLiteral("CREATE EXCEPTION TEST_REFUSED 'refused by the test'"));
    exec(QStringLiteral("CREATE TRIGGER TEST_REFUSE_PLAN FOR \"TESMARIN\" BEFORE INSERT AS BEGIN "
                        "EXCEPTION TEST_REFUSED; END"));
    {
        const auto editor = openNew(PlanForm::Form2026, 3);
        type(*editor, PlanField::Doctor, QStringLiteral("田中 三郎"));
        saveAndClose(*editor);
        // The refused save keeps the editor open. The message opens with the same words as other
        // failed saves.
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(messages.texts().value(0).startsWith(QStringLiteral("登録できませんでした")))
            << messages.texts().value(0).toStdString();
    }
    // Nothing was stored, so the doctor name was not remembered either.
    EXPECT_EQ(setting(settings::param::lastDoctorName), QString());
    EXPECT_FALSE(plan(QStringLiteral("000123"), QStringLiteral("20260401")));
    // The trigger is dropped so the second half of the test can store the plan.
    exec(QStringLiteral("DROP TRIGGER TEST_REFUSE_PLAN"));

    // A settings file that cannot be replaced (a folder stands in its place,
    // which stops the super-user too): the plan is saved and the editor
    // closes; the user is told the names were not remembered.
    const QString ini = folder.filePath(QStringLiteral("user.ini"));
    // The file is removed first, because a folder cannot be made where a file already stands.
    QFile::remove(ini);
    ASSERT_TRUE(QDir().mkpath(ini));
    messages.clear();
    const auto editor = openNew(PlanForm::Form2026, 3);
    type(*editor, PlanField::Doctor, QStringLiteral("田中 三郎"));
    saveAndClose(*editor);
    // The editor closes as after any good save, even though the settings could not be written.
    EXPECT_FALSE(editor->isVisible());
    ASSERT_TRUE(plan(QStringLiteral("000123"), QStringLiteral("20260401")));
    EXPECT_EQ(plan(QStringLiteral("000123"), QStringLiteral("20260401"))->DR_NM, QStringLiteral("田中 三郎"));
    // Exactly one warning says the plan was stored but the settings file could not be written.
    ASSERT_EQ(messages.entries().size(), 1) << messages.texts().join(QLatin1Char('/')).toStdString();
    EXPECT_TRUE(
        messages.texts().first().startsWith(QStringLiteral("登録しましたが、設定ファイルに書き込めません")))
        << messages.texts().first().toStdString();
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
}

// The PDF tick and the doctor name are both written to the settings by the save.
TEST_F(EditorSaving, PdfChoiceAndDoctorAreRememberedOnSave) {
    set(settings::param::pdfTicked, QStringLiteral("1"));
    const auto editor = openNew(PlanForm::Form2026, 3);
    // The box starts ticked because the setting was "1".
    EXPECT_TRUE(box(*editor, PlanField::PdfOutput)->isChecked());
    tickBox(*editor, PlanField::PdfOutput);
    // Leading and trailing spaces are trimmed before the name is stored, remembered and added to
    // the doctor list.
    type(*editor, PlanField::Doctor, QStringLiteral(" 田中 三郎 "));
    saveAndClose(*editor);
    // Unticking the box clears the remembered choice to an empty value rather than "0".
    EXPECT_EQ(setting(settings::param::pdfTicked), QString());
    EXPECT_EQ(setting(settings::param::lastDoctorName), QStringLiteral("田中 三郎"));
    EXPECT_EQ(plan(QStringLiteral("000123"), QStringLiteral("20260401"))->DR_NM, QStringLiteral("田中 三郎"));
    const DoctorRecords rows = doctors();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].DR_NM, QStringLiteral("田中 三郎"));
    // A typed name that is not yet known is added as a doctor row with KBN 1.
    EXPECT_EQ(rows[0].KBN, 1);
}

// When no doctor is chosen, the first registered doctor is saved. A different list entry picked by
// keyboard replaces it on the next save.
TEST_F(EditorSaving, DoctorChosenFromTheListOrTheFirstOneIsSaved) {
    addDoctor(1, QStringLiteral("佐藤 一郎"), 1);
    addDoctor(2, QStringLiteral("鈴木 次郎"), 1);
    {
        const auto editor = openNew(PlanForm::Form2026, 3);
        saveAndClose(*editor);
    }
    EXPECT_EQ(plan(QStringLiteral("000123"), QStringLiteral("20260401"))->DR_NM, QStringLiteral("佐藤 一郎"));
    {
        const auto editor = openStored(QStringLiteral("20260401"), 1);
        QComboBox* doctors = list(*editor, PlanField::DoctorList);
        showPageOf(*editor, doctors);
        doctors->setFocus();
        // Down moves the focused list to its second entry, and Return confirms it.
        QTest::keyClick(doctors, Qt::Key_Down);
        QTest::keyClick(doctors, Qt::Key_Return);
        saveAndClose(*editor);
    }
    EXPECT_EQ(plan(QStringLiteral("000123"), QStringLiteral("20260401"))->DR_NM, QStringLiteral("鈴木 次郎"));
}

// Names added in the doctor-names dialog show up in the editor's doctor list as soon as the dialog
// closes.
TEST_F(EditorSaving, DoctorNamesRegisteredInTheDoctorDialogAreOffered) {
    const auto editor = openNew(PlanForm::Form2026, 3);
    test::whenModal<DoctorNamesDialog>([](DoctorNamesDialog& dialog) {
        test::typeInto(test::child<QLineEdit>(dialog, "DoctorName"), QStringLiteral("佐藤 一郎"));
        click(test::child<QPushButton>(dialog, "btnAdd"));
        test::typeInto(test::child<QLineEdit>(dialog, "DoctorName"), QStringLiteral("鈴木 次郎"));
        click(test::child<QPushButton>(dialog, "btnAdd"));
        click(test::child<QPushButton>(dialog, "btnClose"));
    });
    // The button lives on a page that may not be showing. That page is brought up first so the
    // click reaches a visible button.
    showPageOf(*editor, button(*editor, "btnDoctorNames"));
    click(button(*editor, "btnDoctorNames"));
    EXPECT_TRUE(list(*editor, PlanField::DoctorList)->isVisible());
    EXPECT_EQ(list(*editor, PlanField::DoctorList)->count(), 2);
}

// All figures use height 170, so height² = 2.89.
TEST_F(EditorSaving, BmiWhileTyping) {
    const auto editor = openNew();
    // Height and goal weight: the goal BMI, with both boxes ticked.
    typeAndLeave(*editor, PlanField::Height, QStringLiteral("170"));
    typeAndLeave(*editor, PlanField::GoalWeight, QStringLiteral("65"));
    // 65 / 2.89 = 22.49, shown as 22.5. Entering the goal weight ticks both the weight and the BMI
    // goal boxes.
    EXPECT_EQ(edit(*editor, PlanField::GoalBmi)->text(), QStringLiteral("22.5"));
    EXPECT_TRUE(box(*editor, PlanField::WeightBox)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::BmiBox)->isChecked());
    // Current weight: the current BMI.
    typeAndLeave(*editor, PlanField::Weight, QStringLiteral("72"));
    // 72 / 2.89 = 24.91, shown as 24.9 in the label.
    EXPECT_EQ(label(*editor, "lblBmi")->text(), QStringLiteral("BMI：24.9"));
    // Goal BMI typed by hand: no tick, and the button computes the weight.
    box(*editor, PlanField::BmiBox)->setChecked(false);
    typeAndLeave(*editor, PlanField::GoalBmi, QStringLiteral("22"));
    EXPECT_FALSE(box(*editor, PlanField::BmiBox)->isChecked());
    click(button(*editor, "btnWeightFromBmi"));
    // The button computes the goal weight from the goal BMI: 22 × 2.89 = 63.58, shown as 63.6.
    EXPECT_EQ(edit(*editor, PlanField::GoalWeight)->text(), QStringLiteral("63.6"));
    EXPECT_TRUE(messages.entries().isEmpty());
}

TEST_F(EditorSaving, TextThatIsNotANumberStopsTheBmiAndChangesNothing) {
    const auto editor = openNew();
    typeAndLeave(*editor, PlanField::Height, QStringLiteral("170"));
    typeAndLeave(*editor, PlanField::GoalBmi, QStringLiteral("21"));
    // "65kg" is not a number. One warning names the text, the goal BMI keeps 21, neither box is
    // ticked, and the text stays as typed.
    typeAndLeave(*editor, PlanField::GoalWeight, QStringLiteral("65kg"));
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
    EXPECT_TRUE(messages.entries().first().text.contains(QStringLiteral("65kg")));
    EXPECT_EQ(edit(*editor, PlanField::GoalBmi)->text(), QStringLiteral("21"));
    EXPECT_FALSE(box(*editor, PlanField::WeightBox)->isChecked());
    EXPECT_FALSE(box(*editor, PlanField::BmiBox)->isChecked());
    EXPECT_EQ(edit(*editor, PlanField::GoalWeight)->text(), QStringLiteral("65kg"));

    messages.clear();
    // A goal BMI of "abc" makes the weight button warn once and leave the goal weight alone.
    typeAndLeave(*editor, PlanField::GoalBmi, QStringLiteral("abc"));
    click(button(*editor, "btnWeightFromBmi"));
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(edit(*editor, PlanField::GoalWeight)->text(), QStringLiteral("65kg"));

    // Saving names the field that holds no number and keeps what was typed;
    // nothing is stored.
    messages.clear();
    // At save, the field holding no number is named with its caption and its text, and nothing is
    // stored.
    saveAndClose(*editor);
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.entries().first().text.contains(QStringLiteral("目標体重「65kg」")))
        << messages.texts().first().toStdString();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(edit(*editor, PlanField::GoalWeight)->text(), QStringLiteral("65kg"));
    EXPECT_FALSE(plan(QStringLiteral("000123"), QStringLiteral("20260401")));
}

// In each case, filling the field ticks the listed boxes. leaveField marks fields checked after
// they are left. GoalSystolic ticks only at that point (see FieldsThatTickOnlyWhenLeft).
TEST_F(EditorSaving, TypingTicksTheBoxesOfItsSection) {
    struct Case {
        PlanField field;
        QString text;
        bool leaveField;
        QList<PlanField> ticked;
    };
    const Case cases[] = {
        {PlanField::GoalSystolic, QStringLiteral("130"), true, {PlanField::BloodPressureBox}},
        {PlanField::GoalDiastolic, QStringLiteral("80"), false, {PlanField::BloodPressureBox}},
        {PlanField::GoalHbA1c, QStringLiteral("7"), false, {PlanField::GoalHbA1cBox}},
        {PlanField::SnackItem, QStringLiteral("ケーキ"), false, {PlanField::Snack}},
        {PlanField::EatingWayText, QStringLiteral("よく噛む"), false, {PlanField::EatingWay}},
        {PlanField::EatingOutText, QStringLiteral("野菜を選ぶ"), false, {PlanField::EatingOut}},
        {PlanField::ExerciseKindText,
         QStringLiteral("散歩"),
         false,
         {PlanField::ExercisePrescription, PlanField::ExerciseBox}},
        {PlanField::ExerciseTimeText,
         QStringLiteral("20分"),
         false,
         {PlanField::ExercisePrescription, PlanField::ExerciseBox}},
        {PlanField::ExercisePulse,
         QStringLiteral("110"),
         false,
         {PlanField::ExercisePrescription, PlanField::ExerciseBox}},
        {PlanField::DailyActivityText, QStringLiteral("階段を使う"), false, {PlanField::DailyActivity}},
        {PlanField::ExerciseCautionText, QStringLiteral("膝に注意"), false, {PlanField::ExerciseCaution}},
        {PlanField::HoursAfterMeal, QStringLiteral("2"), true, {PlanField::GlucoseBox}},
        {PlanField::HbA1c, QStringLiteral("6.9"), false, {PlanField::HbA1cBox}},
        {PlanField::TotalCholesterol, QStringLiteral("210"), true, {PlanField::TotalCholesterolBox}},
        {PlanField::Triglycerides, QStringLiteral("140"), true, {PlanField::TriglyceridesBox}},
        {PlanField::HdlCholesterol, QStringLiteral("50"), true, {PlanField::HdlCholesterolBox}},
        {PlanField::LdlCholesterol, QStringLiteral("120"), true, {PlanField::LdlCholesterolBox}},
        {PlanField::OtherBloodTest, QStringLiteral("尿酸"), true, {PlanField::OtherBloodTestBox}},
        {PlanField::OtherTest, QStringLiteral("心電図"), false, {PlanField::OtherTestBox}},
    };
    // Each case gets a fresh editor, so a tick left by one case cannot pass another.
    for (const Case& c : cases) {
        SCOPED_TRACE(planFieldName(c.field).toStdString());
        const auto editor = openNew();
        if (c.leaveField)
            typeAndLeave(*editor, c.field, c.text);
        else
            type(*editor, c.field, c.text);
        for (PlanField ticked : c.ticked)
            EXPECT_TRUE(box(*editor, ticked)->isChecked()) << planFieldName(ticked).toStdString();
    }
}

// Some controls tick their section's box only when focus leaves them, not while typing.
TEST_F(EditorSaving, FieldsThatTickOnlyWhenLeft) {
    const auto editor = openNew();
    // Typing the systolic goal ticks nothing until the field is left.
    type(*editor, PlanField::GoalSystolic, QStringLiteral("130"));
    EXPECT_FALSE(box(*editor, PlanField::BloodPressureBox)->isChecked());
    leave(editor->field(PlanField::GoalSystolic));
    EXPECT_TRUE(box(*editor, PlanField::BloodPressureBox)->isChecked());
    // A timing box ticks "血糖" when left ticked.
    tickBox(*editor, PlanField::Fasting);
    EXPECT_FALSE(box(*editor, PlanField::GlucoseBox)->isChecked());
    leave(box(*editor, PlanField::Fasting));
    EXPECT_TRUE(box(*editor, PlanField::GlucoseBox)->isChecked());
    // Leaving the nutrition list without a choice ticks nothing.
    QComboBox* nutrition = list(*editor, PlanField::Nutrition);
    // Mouse focus, then leaving with no entry chosen, must not count as a choice.
    nutrition->setFocus(Qt::MouseFocusReason);
    leave(nutrition);
    EXPECT_FALSE(box(*editor, PlanField::NutritionBox)->isChecked());
}

// Moving a list to another entry counts as a choice and ticks the section box at once.
TEST_F(EditorSaving, ChoosingFromAListTicksItsBox) {
    const auto editor = openNew();
    struct Case {
        PlanField list;
        PlanField box;
    };
    for (const Case& c : {Case{PlanField::SnackKindOrAmount, PlanField::Snack},
                          Case{PlanField::EatingWayChoice, PlanField::EatingWay},
                          Case{PlanField::ExerciseIntensity, PlanField::ExercisePrescription},
                          Case{PlanField::Nutrition, PlanField::NutritionBox}}) {
        SCOPED_TRACE(planFieldName(c.list).toStdString());
        QComboBox* choices = list(*editor, c.list);
        showPageOf(*editor, choices);
        // With focus on the list, Down changes its current entry, which is the choice.
        choices->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(choices, Qt::Key_Down);
        EXPECT_TRUE(box(*editor, c.box)->isChecked());
    }
    // Ticks are never removed by emptying a field.
    edit(*editor, PlanField::OtherTest)->setText(QStringLiteral("x"));
    edit(*editor, PlanField::OtherTest)->clear();
    EXPECT_TRUE(box(*editor, PlanField::OtherTestBox)->isChecked());
}

// A kind typed into the exercise list matches no entry, so it is stored as kind 0 with the text
// kept beside it. A time picked from the list is stored by its number.
TEST_F(EditorSaving, ExerciseKindTypedIntoTheListIsKept) {
    {
        const auto editor = openNew(PlanForm::Form2026, 3);
        type(*editor, PlanField::ExerciseKind, QStringLiteral("水中歩行"));
        QComboBox* time = list(*editor, PlanField::ExerciseTime);
        time->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(time, Qt::Key_Down);
        saveAndClose(*editor);
    }
    std::optional<StoredPlan> stored = plan(QStringLiteral("000123"), QStringLiteral("20260401"));
    ASSERT_TRUE(stored);
    // Kind 0 plus the text means free text. Reopening shows the text again in the list.
    EXPECT_EQ(stored->UNDO1_KND, 0);
    EXPECT_EQ(stored->UNDO1_KND_NAIYO2, QStringLiteral("水中歩行"));
    // Down from no choice picks entry 1, which reopens as "３０分以上". The matching text column stays
    // empty.
    EXPECT_EQ(stored->UNDO1_TIME, 1);
    EXPECT_EQ(stored->UNDO1_TIME_NAIYO2, QString());
    const auto editor = openStored(QStringLiteral("20260401"), 1);
    EXPECT_EQ(list(*editor, PlanField::ExerciseKind)->currentText(), QStringLiteral("水中歩行"));
    EXPECT_EQ(list(*editor, PlanField::ExerciseTime)->currentText(), QStringLiteral("３０分以上"));
}

// The sleep box alone, with no detail, stores all its columns as 0 and reopens unticked.
TEST_F(EditorSaving, SleepBoxAloneStoresNothing) {
    const auto editor = openNew(PlanForm::Form2026, 3);
    tickBox(*editor, PlanField::Sleep);
    saveAndClose(*editor);
    const std::optional<StoredPlan> stored = plan(QStringLiteral("000123"), QStringLiteral("20260401"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->SONOTA3, 0);
    EXPECT_EQ(stored->SONOTA3_KBN, 0);
    EXPECT_EQ(stored->SONOTA3_KBN2, 0);
    const auto again = openStored(QStringLiteral("20260401"), 1);
    EXPECT_FALSE(box(*again, PlanField::Sleep)->isChecked());
}

// The count dialog stays open on non-numbers and on 0, with one message for each. "3" is accepted
// and shown as the third continuation.
TEST_F(EditorSaving, CountDialogRefusesAndThenChangesTheCount) {
    const auto editor = openNew(PlanForm::Form2026, 3);
    test::whenModal<ContinuationCountDialog>([this](ContinuationCountDialog& dialog) {
        auto* entry = test::child<QLineEdit>(dialog, "CountAfter");
        for (const QString& refused : {QStringLiteral("abc"), QStringLiteral("0")}) {
            test::typeInto(entry, refused);
            click(test::child<QPushButton>(dialog, "btnOK"));
            EXPECT_TRUE(dialog.isVisible()) << refused.toStdString();
        }
        EXPECT_EQ(messages.entries().size(), 2);
        test::typeInto(entry, QStringLiteral("3"));
        click(test::child<QPushButton>(dialog, "btnOK"));
    });
    click(button(*editor, "btnContinuationCount"));
    EXPECT_EQ(label(*editor, "lblPlanState")->text(), QStringLiteral("継続３回目"));
    EXPECT_EQ(editor->count(), 3);

    // A negative count closes the dialog but changes nothing.
    test::whenModal<ContinuationCountDialog>([](ContinuationCountDialog& dialog) {
        test::typeInto(test::child<QLineEdit>(dialog, "CountAfter"), QStringLiteral("-2"));
        click(test::child<QPushButton>(dialog, "btnOK"));
    });
    click(button(*editor, "btnContinuationCount"));
    // The negative count closed the dialog but left the count at 3.
    EXPECT_EQ(editor->count(), 3);

    // Back to 1: the label names the continuation.
    test::whenModal<ContinuationCountDialog>([](ContinuationCountDialog& dialog) {
        test::typeInto(test::child<QLineEdit>(dialog, "CountAfter"), QStringLiteral("1"));
        click(test::child<QPushButton>(dialog, "btnOK"));
    });
    click(button(*editor, "btnContinuationCount"));
    // Count 1 shows as the first continuation, with the count in full-width digits.
    EXPECT_EQ(label(*editor, "lblPlanState")->text(), QStringLiteral("継続１回目"));
    saveAndClose(*editor);
    // The count set in the dialog is what the save stores in COUNT.
    EXPECT_EQ(plan(QStringLiteral("000123"), QStringLiteral("20260401"))->COUNT, 1);
}

// Double-clicking the age label opens the age dialog. The dialog starts from the patient's age,
// 66, refuses "-5" as not a number and accepts 67.
TEST_F(EditorSaving, AgeTypedByHandIsShownAndSaved) {
    const auto editor = openNew(PlanForm::Form2026, 3);
    QLabel* age = label(*editor, "lblAge");
    test::whenModal<AgeDialog>([](AgeDialog& dialog) {
        EXPECT_EQ(test::child<QLineEdit>(dialog, "AgeBefore")->text(), QStringLiteral("66"));
        test::typeInto(test::child<QLineEdit>(dialog, "AgeAfter"), QStringLiteral("-5"));
        click(test::child<QPushButton>(dialog, "btnOK"));
        EXPECT_TRUE(dialog.isVisible());
        test::typeInto(test::child<QLineEdit>(dialog, "AgeAfter"), QStringLiteral("67"));
        click(test::child<QPushButton>(dialog, "btnOK"));
    });
    QTest::mouseDClick(age, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("年齢が数字ではありません")});
    // The label shows the typed age. TypedAge holds it as text, and the save stores it as AGE.
    EXPECT_EQ(age->text(), QStringLiteral("日生（67才） "));
    EXPECT_EQ(editor->screenValues().text(PlanField::TypedAge), QStringLiteral("67"));

    // The same age again changes nothing; the next dialog starts from it.
    test::whenModal<AgeDialog>([](AgeDialog& dialog) {
        EXPECT_EQ(test::child<QLineEdit>(dialog, "AgeBefore")->text(), QStringLiteral("67"));
        click(test::child<QPushButton>(dialog, "btnCancel"));
    });
    QTest::mouseDClick(age, Qt::LeftButton);
    saveAndClose(*editor);
    EXPECT_EQ(plan(QStringLiteral("000123"), QStringLiteral("20260401"))->AGE, 67);
}

// Two phrases of one group are added with codes 1 and 2, so the goal phrase screen lists them in
// its first two rows.
TEST_F(EditorSaving, TemplateScreenFillsTheGoalTexts) {
    for (int cd : {1, 2}) {
        Phrase2024Record phrase;
        phrase.TK_KBN = 2;
        phrase.TK_KBN2 = 1;
        phrase.TK_CD = cd;
        phrase.NAIYO = cd == 1 ? QStringLiteral("HbA1c7.0%未満。") : QStringLiteral("体重を2kg減らす。");
        phrase.RDATE = QStringLiteral("20240101");
        phrase.RTIME = QStringLiteral("090000");
        ASSERT_TRUE(clinic.phrases.insert2024(phrase));
    }
    const auto editor = openNew();
    // Leading spaces in the memo test the trim on OK.
    type(*editor, PlanField::AchievementGoal, QStringLiteral("  自分の目標："));
    // Each row is selected by a click, then appended by a double-click. Both phrases end up in the
    // working text in row order.
    auto appendBoth = [](PhraseDialog2024& screen) {
        EXPECT_EQ(screen.kind(), 1);
        auto* grid = test::child<QTableWidget>(screen, "gridPhrases1");
        for (int row : {0, 1}) {
            const QPoint centre = grid->visualItemRect(grid->item(row, 0)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
        }
    };
    // Cancel after appending: the memo is unchanged.
    test::whenModal<PhraseDialog2024>([&](PhraseDialog2024& screen) {
        appendBoth(screen);
        click(test::child<QPushButton>(screen, "btnCancel"));
    });
    // Cancel discards everything appended, and the memo keeps its old text with its leading
    // spaces.
    click(button(*editor, "btnGoalPhrases"));
    EXPECT_EQ(memo(*editor, PlanField::AchievementGoal)->toPlainText(), QStringLiteral("  自分の目標："));
    // OK: the memo takes the whole text, trimmed.
    test::whenModal<PhraseDialog2024>([&](PhraseDialog2024& screen) {
        appendBoth(screen);
        click(test::child<QPushButton>(screen, "btnOK"));
    });
    // OK replaces the memo with the working text, which is memo text plus both phrases, trimmed at
    // the front.
    click(button(*editor, "btnGoalPhrases"));
    EXPECT_EQ(memo(*editor, PlanField::AchievementGoal)->toPlainText(),
              QStringLiteral("自分の目標：HbA1c7.0%未満。体重を2kg減らす。"));
    // OK with an empty text: the memo is unchanged.
    test::whenModal<PhraseDialog2024>([](PhraseDialog2024& screen) {
        click(test::child<QPushButton>(screen, "btnClear"));
        click(test::child<QPushButton>(screen, "btnOK"));
    });
    // Clearing the working text and pressing OK leaves the memo as it was.
    click(button(*editor, "btnGoalPhrases"));
    EXPECT_EQ(memo(*editor, PlanField::AchievementGoal)->toPlainText(),
              QStringLiteral("自分の目標：HbA1c7.0%未満。体重を2kg減らす。"));

    // Each button opens its kind with the memo it serves.
    struct Case {
        const char* button;
        int kind;
        PlanField memo;
    };
    // Each phrase button opens its own kind, seeded with its memo's text. Two buttons serve the
    // action goal with kinds 2 and 3.
    for (const Case& c : {Case{"btnStatusPhrases", 0, PlanField::GoalStatus},
                          Case{"btnPlanPhrases", 2, PlanField::ActionGoal},
                          Case{"btnActionPhrases", 3, PlanField::ActionGoal}}) {
        SCOPED_TRACE(c.button);
        memo(*editor, c.memo)->setPlainText(QStringLiteral("元"));
        test::whenModal<PhraseDialog2024>([c](PhraseDialog2024& screen) {
            EXPECT_EQ(screen.kind(), c.kind);
            // The screen starts from the memo's text. On OK, the text typed onto it returns to the
            // same memo.
            EXPECT_EQ(screen.workingText(), QStringLiteral("元"));
            test::typeText(test::child<QPlainTextEdit>(screen, "WorkingText"), QStringLiteral("＋追加"));
            click(test::child<QPushButton>(screen, "btnOK"));
        });
        click(button(*editor, c.button));
        EXPECT_EQ(memo(*editor, c.memo)->toPlainText(), QStringLiteral("元＋追加"));
    }
}

// Three columns have boxes only on the 2024 form. The 2026 editor hides them but saves them back,
// and the 2024 editor shows them ticked.
TEST_F(EditorSaving, The2024BoxesSurviveTheOtherForm) {
    StoredPlan stored = test::basicPlan(QStringLiteral("000123"), QStringLiteral("20260301"), 2);
    stored.CB65 = 1;
    stored.CB66 = 1;
    stored.CB70 = 1;
    stored.HBA1C2 = QStringLiteral("7");
    storePlan(stored);
    {
        const auto editor = openStored(QStringLiteral("20260301"), 2, PlanForm::Form2026);
        EXPECT_TRUE(box(*editor, PlanField::ExerciseNoGuidance)->isHidden());
        saveAndClose(*editor);
    }
    std::optional<StoredPlan> saved = plan(QStringLiteral("000123"), QStringLiteral("20260301"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->CB65, 1);
    EXPECT_EQ(saved->CB66, 1);
    EXPECT_EQ(saved->CB70, 1);
    const auto editor = openStored(QStringLiteral("20260301"), 2, PlanForm::Form2024);
    EXPECT_FALSE(box(*editor, PlanField::ExerciseNoGuidance)->isHidden());
    EXPECT_TRUE(box(*editor, PlanField::DietNoGuidance)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::ExerciseNoGuidance)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::ExplanationConfirmed)->isChecked());
}

// Every column the editors own, compared between two saves.
void expectSamePlan(const StoredPlan& a, const StoredPlan& b) {
    for (const TesmarinColumn& column : tesmarinFields) {
        const QLatin1String name(column.name);
        if (name == QLatin1String("CNT") || name == QLatin1String("RDATE") || name == QLatin1String("RTIME"))
            continue;
        if (column.text != nullptr)
            EXPECT_EQ(a.*column.text, b.*column.text) << column.name;
        else
            EXPECT_EQ(a.*column.number, b.*column.number) << column.name;
    }
}

// What every named control shows.
QMap<QString, QString> shownValues(const PlanEditor& editor) {
    QMap<QString, QString> values;
    for (QWidget* widget : editor.findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        if (editor.control(name) != widget)
            continue;
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            values.insert(name, line->text());
        else if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
            values.insert(name, text->toPlainText());
        else if (auto* check = qobject_cast<QCheckBox*>(widget))
            values.insert(name, check->isChecked() ? QStringLiteral("ticked") : QString());
        else if (auto* choice = qobject_cast<QComboBox*>(widget))
            values.insert(name,
                          QString::number(choice->currentIndex()) + QLatin1Char(':') + choice->currentText());
        else if (auto* caption = qobject_cast<QLabel*>(widget))
            values.insert(name, caption->text());
    }
    return values;
}

// A plan saved by either form must show the same values in both forms. Resaving it from the other
// form must store the same columns.
TEST_F(EditorSaving, APlanWrittenByOneFormOpensInTheOtherWithTheSameValues) {
    for (PlanForm writer : {PlanForm::Form2024, PlanForm::Form2026}) {
        const PlanForm reader = writer == PlanForm::Form2024 ? PlanForm::Form2026 : PlanForm::Form2024;
        SCOPED_TRACE(writer == PlanForm::Form2024 ? "2024 → 2026" : "2026 → 2024");
        // The rows are emptied each round, so the second writer's new plan does not meet the date
        // of the first.
        exec(QStringLiteral("delete from \"TESMARIN\""));
        {
            const auto editor = openNew(writer, 2);
            typeAndLeave(*editor, PlanField::Height, QStringLiteral("165"));
            typeAndLeave(*editor, PlanField::GoalWeight, QStringLiteral("60"));
            typeAndLeave(*editor, PlanField::Weight, QStringLiteral("66"));
            type(*editor, PlanField::Systolic, QStringLiteral("150"));
            type(*editor, PlanField::Diastolic, QStringLiteral("95"));
            typeAndLeave(*editor, PlanField::GoalSystolic, QStringLiteral("130"));
            type(*editor, PlanField::GoalDiastolic, QStringLiteral("80"));
            type(*editor, PlanField::AchievementGoal, QStringLiteral("家庭血圧を135/85未満にする"));
            type(*editor, PlanField::ActionGoal, QStringLiteral("塩分を1日6g未満に"));
            type(*editor, PlanField::GoalStatus, QStringLiteral("初回のため記載なし"));
            tickBox(*editor, PlanField::DietBox);
            tickBox(*editor, PlanField::LessSalt);
            type(*editor, PlanField::EatingOutText, QStringLiteral("ラーメンの汁を残す"));
            tickBox(*editor, PlanField::Alcohol);
            tickBox(*editor, PlanField::AlcoholLess);
            type(*editor, PlanField::AlcoholItem, QStringLiteral("ビール"));
            type(*editor, PlanField::AlcoholTimesAWeek, QStringLiteral("5"));
            type(*editor, PlanField::ExerciseKind, QStringLiteral("ウォーキング"));
            type(*editor, PlanField::ExerciseTimeText, QStringLiteral("30分"));
            type(*editor, PlanField::DailyActivityText, QStringLiteral("１日８千歩"));
            tickBox(*editor, PlanField::SmokingBox);
            tickBox(*editor, PlanField::QuitSmokingBenefit);
            tickBox(*editor, PlanField::OtherLifestyleBox);
            tickBox(*editor, PlanField::HomeMeasurement);
            tickBox(*editor, PlanField::HomeBloodPressure);
            type(*editor, PlanField::BloodDrawMonth, QStringLiteral("3"));
            type(*editor, PlanField::BloodDrawDay, QStringLiteral("25"));
            tickBox(*editor, PlanField::AnyTime);
            type(*editor, PlanField::Glucose, QStringLiteral("135"));
            typeAndLeave(*editor, PlanField::LdlCholesterol, QStringLiteral("142"));
            type(*editor, PlanField::OtherTest, QStringLiteral("尿蛋白"));
            type(*editor, PlanField::Doctor, QStringLiteral("佐藤 一郎"));
            // The explanation box exists only in the 2024 form, so it is ticked only there.
            if (writer == PlanForm::Form2024)
                tickBox(*editor, PlanField::ExplanationConfirmed);
            saveAndClose(*editor);
            ASSERT_FALSE(editor->isVisible()) << messages.texts().join(QLatin1Char('/')).toStdString();
        }
        const std::optional<StoredPlan> written = plan(QStringLiteral("000123"), QStringLiteral("20260401"));
        ASSERT_TRUE(written);
        // "ウォーキング" matches a list entry and is stored as entry 1, unlike the free text stored as
        // kind 0. The times a week are stored as the number 5. Month 3 and day 25 become 20260325
        // in the plan's year.
        EXPECT_EQ(written->UNDO1_KND, 1);
        EXPECT_EQ(written->SHOKUJI4_KIS, 5);
        EXPECT_EQ(written->SAIKETUDAY, QStringLiteral("20260325"));
        // Both editors show the stored plan alike.
        QMap<QString, QString> shownByWriter;
        {
            // The writer's own view is the reference that the reader's view must equal.
            const auto editor = openStored(QStringLiteral("20260401"), 1, writer);
            shownByWriter = shownValues(*editor);
        }
        {
            const auto editor = openStored(QStringLiteral("20260401"), 1, reader);
            EXPECT_EQ(shownValues(*editor), shownByWriter);
            saveAndClose(*editor);
        }
        const std::optional<StoredPlan> reread = plan(QStringLiteral("000123"), QStringLiteral("20260401"));
        ASSERT_TRUE(reread);
        // After the reader saves it again, every owned column matches the first save.
        expectSamePlan(*written, *reread);
    }
}

// A failed save names the database's reason, keeps the stored row and the edited screen, and
// writes the reason to the log.
TEST_F(EditorSaving, AFailedSaveSaysSoWithTheReasonAndKeepsTheStoredPlanAndTheScreen) {
    StoredPlan stored = test::basicPlan(QStringLiteral("000123"), QStringLiteral("20260401"), 1);
    stored.TASSEI = QStringLiteral("保存済みの目標");
    stored.HBA1C2 = QStringLiteral("7");
    storePlan(stored);
    // The database refuses every new plan row.
    exec(QStringLiteral("create exception PLAN_REFUSED 'plan rows are refused here'"));
    // Even a resave of an existing plan reaches this insert trigger. The old row must still be
    // there afterwards.
    exec(QStringLiteral("create trigger REFUSE_PLANS for \"TESMARIN\" before insert as "
                        "begin exception PLAN_REFUSED; end"));
    const auto editor = openStored(QStringLiteral("20260401"), 1);
    memo(*editor, PlanField::AchievementGoal)->setPlainText(QStringLiteral("新しい目標"));
    saveAndClose(*editor);
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
    // The message gives the database's own reason after the plain words.
    const QString text = messages.entries().first().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("登録できませんでした\n理由: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("plan rows are refused here"))) << text.toStdString();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->saveRefused());
    EXPECT_EQ(memo(*editor, PlanField::AchievementGoal)->toPlainText(), QStringLiteral("新しい目標"));
    const std::optional<StoredPlan> kept = plan(QStringLiteral("000123"), QStringLiteral("20260401"));
    ASSERT_TRUE(kept);
    // The stored row keeps its old goal and CNT 1, so the failed save changed nothing.
    EXPECT_EQ(kept->TASSEI, QStringLiteral("保存済みの目標"));
    EXPECT_EQ(kept->CNT, 1);
    // The same reason is in the log.
    const QString log = test::readCp932File(folder.filePath(QStringLiteral("Log/SYSTEM.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("plan rows are refused here"))) << log.toStdString();
}

// Each goal text holds up to 500 characters. A room label counts down while typing, and a longer
// text stops the save with its caption named.
TEST_F(EditorSaving, AGoalTextLongerThanItsColumnIsRefusedWithTheTextNamed) {
    struct Case {
        PlanForm form;
        PlanField memoName;
        QString caption;
    };
    const Case cases[] = {
        {PlanForm::Form2026, PlanField::AchievementGoal, QStringLiteral("【①達成目標】")},
        {PlanForm::Form2026, PlanField::ActionGoal, QStringLiteral("【②行動目標】")},
        {PlanForm::Form2026, PlanField::GoalStatus, QStringLiteral("【③目標の達成状況】")},
        {PlanForm::Form2024, PlanField::GoalStatus, QStringLiteral("【①目標の達成状況】")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        exec(QStringLiteral("delete from \"TESMARIN\""));
        messages.clear();
        const auto editor = openNew(c.form, 3);
        QPlainTextEdit* text = memo(*editor, c.memoName);
        // Each memo's room label is named after the memo's field name plus "Room".
        auto* room = editor->findChild<QLabel*>(planFieldName(c.memoName) + QStringLiteral("Room"));
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->text(), QStringLiteral("残り 500 文字"));
        // Typing shows what is left; a character outside the basic plane
        // counts once, as the column counts it.
        type(*editor, c.memoName, QStringLiteral("歩く𠮷"));
        EXPECT_EQ(room->text(), QStringLiteral("残り 497 文字"));

        // 600 characters: the box says how many are too many, the save is
        // refused and names the text.
        text->setPlainText(QString(600, QChar(u'長')));
        EXPECT_EQ(room->text(), QStringLiteral("100 文字超過"));
        // Saving from page 2 shows that a refused save returns to the memo's page.
        click(button(*editor, "btnNextPage")); // on page 2 when saving
        saveAndClose(*editor);
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("「") + c.caption +
                                                QStringLiteral("」は500文字までです（いまは600文字）。\n"
                                                               "短くしてから保存してください。")});
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(editor->saveRefused());
        EXPECT_TRUE(text->isVisible()); // back on the page of the text
        EXPECT_TRUE(plans(QStringLiteral("000123")).isEmpty());

        // 500 characters fit and are stored as typed.
        messages.clear();
        // Exactly 500 characters leaves 0 and saves without a message.
        text->setPlainText(QString(500, QChar(u'長')));
        EXPECT_EQ(room->text(), QStringLiteral("残り 0 文字"));
        saveAndClose(*editor);
        EXPECT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('/')).toStdString();
        EXPECT_FALSE(editor->isVisible());
        ASSERT_EQ(plans(QStringLiteral("000123")).size(), 1);
    }
}

// Saving a different plan onto a date that already holds a row asks first. No keeps both and the
// editor open; Yes replaces the row.
TEST_F(EditorSaving, SavingOnTheDateOfAnotherPlanAsksBeforeReplacingIt) {
    // Today's plan and an older one.
    StoredPlan today = test::basicPlan(QStringLiteral("000123"), QStringLiteral("20260401"), 2);
    today.TASSEI = QStringLiteral("今日の計画");
    today.HBA1C2 = QStringLiteral("7");
    storePlan(today);
    StoredPlan older = test::basicPlan(QStringLiteral("000123"), QStringLiteral("20260301"), 1);
    older.TASSEI = QStringLiteral("前の計画");
    older.HBA1C2 = QStringLiteral("7");
    storePlan(older);
    const QString question = QStringLiteral("同じ作成日の計画書があります。置き換えますか？");

    // Saving the plan on screen again replaces nothing else: no question.
    {
        // Resaving the row that was opened replaces only itself, so no question is asked.
        const auto editor = openStored(QStringLiteral("20260401"), 2);
        saveAndClose(*editor);
        EXPECT_TRUE(messages.entries().isEmpty());
        EXPECT_FALSE(editor->isVisible());
    }
    // "前回DO" on the older plan dates the copy today, where a plan exists:
    // answering No keeps that plan and the editor open.
    {
        // The older plan, count 1, is copied with "前回DO". The copy is dated 20260401, where
        // another plan already stands.
        const auto editor = openStored(QStringLiteral("20260301"), 1);
        click(button(*editor, "btnCopyPrevious"));
        messages.queueAnswer(false);
        saveAndClose(*editor);
        EXPECT_EQ(messages.texts(), QStringList{question});
        EXPECT_EQ(messages.entries().first().icon, MessageIcon::Question);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(editor->saveRefused());
        EXPECT_EQ(plan(QStringLiteral("000123"), QStringLiteral("20260401"))->TASSEI,
                  QStringLiteral("今日の計画"));
        // Printing saves first: the same question, and No prints nothing.
        messages.clear();
        messages.queueAnswer(false);
        tickBox(*editor, PlanField::PdfOutput);
        set(settings::data::formRevision, QStringLiteral("3"));
        click(button(*editor, "btnPrint"));
        EXPECT_EQ(messages.texts(), QStringList{question});
        // Answering No stops the print before any PDF is written.
        EXPECT_TRUE(editor->lastPdfPath().isEmpty());

        // Yes replaces it; a second save of the same plan asks no more.
        messages.clear();
        messages.queueAnswer(true);
        // The close button saves before closing. Answering Yes replaces today's plan, and the
        // editor closes.
        click(button(*editor, "btnClose"));
        EXPECT_EQ(messages.texts(), QStringList{question});
        EXPECT_FALSE(editor->isVisible());
    }
    const std::optional<StoredPlan> replaced = plan(QStringLiteral("000123"), QStringLiteral("20260401"));
    ASSERT_TRUE(replaced);
    // The replacing row is the copy: the older plan's goal with count 1 + 1 = 2. The older row is
    // untouched.
    EXPECT_EQ(replaced->TASSEI, QStringLiteral("前の計画"));
    EXPECT_EQ(replaced->COUNT, 2);
    EXPECT_EQ(plan(QStringLiteral("000123"), QStringLiteral("20260301"))->TASSEI, QStringLiteral("前の計画"));

    // A new plan on the date of a stored one asks as well.
    messages.clear();
    // A new plan on the stored date asks as well. No leaves the stored count of 2.
    const auto editor = openNew(PlanForm::Form2024, 3);
    messages.queueAnswer(false);
    saveAndClose(*editor);
    EXPECT_EQ(messages.texts(), QStringList{question});
    EXPECT_EQ(plan(QStringLiteral("000123"), QStringLiteral("20260401"))->COUNT, 2);
}

// Enter moves to the next field, Escape does nothing and the window's own close just closes. None
// of them saves or asks.
TEST_F(EditorSaving, TheCloseBoxEscapeAndEnterNeverSave) {
    const auto editor = openNew(PlanForm::Form2026, 3);
    type(*editor, PlanField::Height, QStringLiteral("170"));
    QTest::keyClick(edit(*editor, PlanField::Height), Qt::Key_Return);
    EXPECT_TRUE(editor->isVisible());
    // Return in the height field moves focus to the weight field rather than pressing a button.
    EXPECT_EQ(editor->focusWidget(), edit(*editor, PlanField::Weight));
    QTest::keyClick(editor->focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(editor->isVisible());
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(plans(QStringLiteral("000123")).isEmpty());
    EXPECT_TRUE(messages.entries().isEmpty());
}

} // namespace
} // namespace tesmarin

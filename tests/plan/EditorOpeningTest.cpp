// Opening the plan editors: a new plan's defaults, a stored plan shown again
// (with the rules that fire while it is shown), the pages, the doctor field
// and the differences of the 2024 form.

#include "EditorTestSupport.h"
#include "core/AppSettings.h"
#include "plan/screens/dialogs/AgeDialog.h"

#include <QLayout>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace tesmarin {
namespace {

using test::EditorTest;

// Adds nothing to EditorTest; the tests below share this suite name.
class EditorOpening : public EditorTest {};

TEST_F(EditorOpening, NewPlanStartsAsFirstPlanOfTodayWithTheCallersDisease) {
    set(settings::param::lastDoctorName, QStringLiteral("佐藤 一郎"));
    // The second argument is 2, and in the checks below only the hypertension box is ticked.
    const auto editor = openNew(PlanForm::Form2026, 2);
    EXPECT_EQ(editor->objectName(), QStringLiteral("Plan2026Editor"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("生活習慣病療養計画書入力　"));
    EXPECT_EQ(editor->size(), QSize(704, 728));
    EXPECT_EQ(label(*editor, "lblPlanState")->text(), QStringLiteral("初回"));
    EXPECT_EQ(editor->count(), 1);
    // The shown date is today (fixed at 2026-04-01) in era form, while the stored value stays
    // yyyyMMdd.
    EXPECT_EQ(edit(*editor, PlanField::CreationDate)->text(), QStringLiteral("令和08年04月01日"));
    EXPECT_EQ(editor->screenValues().text(PlanField::CreationDateStored), QStringLiteral("20260401"));
    EXPECT_FALSE(box(*editor, PlanField::Diabetes)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::Hypertension)->isChecked());
    EXPECT_FALSE(box(*editor, PlanField::Dyslipidaemia)->isChecked());
    EXPECT_EQ(edit(*editor, PlanField::Doctor)->text(), QStringLiteral("佐藤 一郎"));
    EXPECT_FALSE(edit(*editor, PlanField::Doctor)->isHidden());
    // The patient panel comes from the patient table.
    EXPECT_EQ(edit(*editor, PlanField::ChartNumber)->text(), QStringLiteral("000123"));
    // The stored chart number matches the shown one.
    EXPECT_EQ(editor->screenValues().text(PlanField::StoredChartNumber), QStringLiteral("000123"));
    EXPECT_EQ(edit(*editor, PlanField::PatientName)->text(), QStringLiteral("山田　花子"));
    EXPECT_EQ(list(*editor, PlanField::Sex)->currentText(), QStringLiteral("女"));
    EXPECT_EQ(list(*editor, PlanField::BirthEra)->currentText(), QStringLiteral("昭和"));
    EXPECT_EQ(edit(*editor, PlanField::BirthYear)->text(), QStringLiteral("35"));
    EXPECT_EQ(edit(*editor, PlanField::BirthMonth)->text(), QStringLiteral("03"));
    EXPECT_EQ(edit(*editor, PlanField::BirthDay)->text(), QStringLiteral("15"));
    // The age in the label is worked out from the birth date and the fixed today, giving 66 here.
    EXPECT_EQ(label(*editor, "lblAge")->text(), QStringLiteral("日生（66才） "));
    EXPECT_EQ(label(*editor, "lblAge")->toolTip(), QStringLiteral("年齢をダブルクリックすると変更できます"));
    EXPECT_EQ(list(*editor, PlanField::PrintTextSize)->currentText(), QStringLiteral("通常文字印刷"));
    EXPECT_FALSE(box(*editor, PlanField::PdfOutput)->isChecked());
    EXPECT_TRUE(messages.entries().isEmpty());
}

TEST_F(EditorOpening, ABirthdayInTheFutureShowsTheDateAndLeavesTheAgeBlank) {
    // Today is 2026-04-01 in these tests; a mistyped birth year lies ahead.
    addPatient(QStringLiteral("000777"), QStringLiteral("未来　生"), 1, QStringLiteral("20300510"));
    // Both editor forms handle a future birthday the same way.
    for (PlanForm form : {PlanForm::Form2026, PlanForm::Form2024}) {
        const auto editor = open(form, QString(), 0, 1, 1, QStringLiteral("000777"));
        EXPECT_EQ(list(*editor, PlanField::BirthEra)->currentText(), QStringLiteral("令和"));
        // The birth date 2030-05-10 shows as Reiwa 12, so the date fields are filled even though
        // no age results.
        EXPECT_EQ(edit(*editor, PlanField::BirthYear)->text(), QStringLiteral("12"));
        EXPECT_EQ(edit(*editor, PlanField::BirthMonth)->text(), QStringLiteral("05"));
        EXPECT_EQ(edit(*editor, PlanField::BirthDay)->text(), QStringLiteral("10"));
        // The age slot is filled with full-width spaces rather than with a number.
        EXPECT_EQ(label(*editor, "lblAge")->text(), QStringLiteral("日生（　　才） "));
        // The age dialog starts from the same blank.
        test::whenModal<AgeDialog>([](AgeDialog& dialog) {
            EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("AgeBefore"))->text(), QString());
            dialog.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        // The double-click handler is called directly; Cancel in the dialog must leave both the
        // label and TypedAge blank.
        editor->onAgeDoubleClicked();
        EXPECT_EQ(label(*editor, "lblAge")->text(), QStringLiteral("日生（　　才） "));
        EXPECT_EQ(editor->screenValues().text(PlanField::TypedAge), QString());
    }
}

TEST_F(EditorOpening, DateSettingAndPdfSetting) {
    struct Case {
        QString edate;
        QString pdf2;
        QString shownDate;
        bool pdfTicked;
    };
    // With the creation-date setting blank or "1" the date is shown, and with "2" the field is
    // blank while the stored date is still today. The PDF box is ticked only for "1".
    const Case cases[] = {
        {QString(), QString(), QStringLiteral("令和08年04月01日"), false},
        {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("令和08年04月01日"), true},
        {QStringLiteral("2"), QStringLiteral("0"), QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edate.toStdString());
        set(settings::data::creationDateOnSheet, c.edate);
        set(settings::param::pdfTicked, c.pdf2);
        const auto editor = openNew();
        EXPECT_EQ(edit(*editor, PlanField::CreationDate)->text(), c.shownDate);
        EXPECT_EQ(editor->screenValues().text(PlanField::CreationDateStored), QStringLiteral("20260401"));
        EXPECT_EQ(box(*editor, PlanField::PdfOutput)->isChecked(), c.pdfTicked);
    }
}

// A stored plan whose values deliberately disagree with what the editor shows: an old patient
// name, a stored BMI of 99 and an explicit age of 70.
StoredPlan shownPlan() {
    StoredPlan plan = test::basicPlan(QStringLiteral("000123"), QStringLiteral("20260301"), 3);
    // Differs from the patient table, to show that the panel ignores the plan's copy.
    plan.PATIENT_NM = QStringLiteral("古い名前");
    plan.SYUBYO1 = 0;
    plan.SYUBYO2 = 1;
    plan.SINCHO = QStringLiteral("160");
    plan.TAIJYU1 = QStringLiteral("64");
    plan.TAIJYU2 = QStringLiteral("58");
    // Not shown as is: the editor works its BMI values out from height and weight.
    plan.BMI = QStringLiteral("99");
    plan.CB5 = 1;
    plan.SYUSYUKU1 = QStringLiteral("142");
    plan.KAKUCHO1 = QStringLiteral("92");
    plan.SYUSYUKU2 = QStringLiteral("130");
    plan.KAKUCHO2 = QStringLiteral("80");
    plan.HBA1C2 = QStringLiteral("7.0");
    plan.TASSEI = QStringLiteral("血圧を130/80未満にする");
    plan.KODO = QStringLiteral("減塩する\n毎日歩く");
    plan.JYOKYO = QStringLiteral("体重が2kg減った");
    plan.DR_NM = QStringLiteral("佐藤 一郎");
    plan.SAIKETUDAY = QStringLiteral("20260215");
    plan.KETTO = QStringLiteral("110");
    plan.HBA1C1 = QStringLiteral("6.8");
    plan.LDL = QStringLiteral("150");
    plan.EIYO = 2;
    plan.KNS_ETC = QStringLiteral("眼底検査");
    plan.ETC = QStringLiteral("古い欄");
    // A stored age wins over the 66 that the birthday would give.
    plan.AGE = 70;
    // A stored 0 shows as an empty times-a-week field.
    plan.SHOKUJI4_KIS = 0;
    plan.SHOKUJI5_KOMOKU = QStringLiteral("せんべい");
    // A filled snack count ticks the snack heading box when the plan is shown.
    plan.SHOKUJI5_KIS = 3;
    plan.UNDO1_KND = 0;
    plan.UNDO1_KND_NAIYO2 = QStringLiteral("水泳");
    plan.UNDO1_KND_NAIYO = QStringLiteral("週末に");
    plan.UNDO1_HIND = 2;
    plan.UNDO1_HIND_NAIYO = QStringLiteral("3");
    plan.SONOTA2 = 1;
    return plan;
}

TEST_F(EditorOpening, StoredPlanShowsItsValues) {
    storePlan(shownPlan());
    const auto editor = openStored(QStringLiteral("20260301"), 3);
    // The stored count of 3 gives the continuation label with a full-width digit.
    EXPECT_EQ(label(*editor, "lblPlanState")->text(), QStringLiteral("継続３回目"));
    EXPECT_EQ(edit(*editor, PlanField::CreationDate)->text(), QStringLiteral("令和08年03月01日"));
    EXPECT_EQ(editor->screenValues().text(PlanField::CreationDateStored), QStringLiteral("20260301"));
    EXPECT_TRUE(box(*editor, PlanField::Hypertension)->isChecked());
    EXPECT_FALSE(box(*editor, PlanField::Diabetes)->isChecked());
    // The panel shows the patient table, not the plan's copy.
    EXPECT_EQ(edit(*editor, PlanField::PatientName)->text(), QStringLiteral("山田　花子"));
    EXPECT_EQ(editor->screenValues().text(PlanField::TypedAge), QStringLiteral("70"));
    EXPECT_EQ(label(*editor, "lblAge")->text(), QStringLiteral("日生（70才） "));
    EXPECT_EQ(edit(*editor, PlanField::Height)->text(), QStringLiteral("160"));
    EXPECT_EQ(edit(*editor, PlanField::Systolic)->text(), QStringLiteral("142"));
    EXPECT_EQ(edit(*editor, PlanField::GoalDiastolic)->text(), QStringLiteral("80"));
    EXPECT_EQ(memo(*editor, PlanField::AchievementGoal)->toPlainText(),
              QStringLiteral("血圧を130/80未満にする"));
    EXPECT_EQ(memo(*editor, PlanField::ActionGoal)->toPlainText(), QStringLiteral("減塩する\n毎日歩く"));
    EXPECT_EQ(memo(*editor, PlanField::GoalStatus)->toPlainText(), QStringLiteral("体重が2kg減った"));
    // The goal BMI comes from height and goal weight, the current BMI from
    // height and weight.
    EXPECT_EQ(edit(*editor, PlanField::GoalBmi)->text(), QStringLiteral("22.7"));
    // Goal BMI: 58 / (1.60 × 1.60) = 22.66, shown as 22.7. Current BMI: 64 / 2.56 = 25, shown in
    // the label.
    EXPECT_TRUE(box(*editor, PlanField::BmiBox)->isChecked());
    EXPECT_EQ(label(*editor, "lblBmi")->text(), QStringLiteral("BMI：25"));
    // Goals typed as values tick their boxes while the plan is shown.
    EXPECT_TRUE(box(*editor, PlanField::BloodPressureBox)->isChecked());
    // Ticked from the typed goal values, as the blood-pressure box above is.
    EXPECT_TRUE(box(*editor, PlanField::GoalHbA1cBox)->isChecked());
    // Tests.
    EXPECT_EQ(edit(*editor, PlanField::BloodDrawMonth)->text(), QStringLiteral("02"));
    // The blood-draw month and day are split out of SAIKETUDAY 20260215.
    EXPECT_EQ(edit(*editor, PlanField::BloodDrawDay)->text(), QStringLiteral("15"));
    EXPECT_TRUE(box(*editor, PlanField::GlucoseBox)->isChecked()) << "blood glucose filled without timing";
    EXPECT_TRUE(box(*editor, PlanField::HbA1cBox)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::LdlCholesterolBox)->isChecked());
    EXPECT_FALSE(box(*editor, PlanField::TotalCholesterolBox)->isChecked());
    EXPECT_EQ(list(*editor, PlanField::Nutrition)->currentText(), QStringLiteral("良好"));
    EXPECT_TRUE(box(*editor, PlanField::NutritionBox)->isChecked());
    EXPECT_EQ(edit(*editor, PlanField::OtherTest)->text(), QStringLiteral("眼底検査"));
    EXPECT_TRUE(box(*editor, PlanField::OtherTestBox)->isChecked());
    // Diet: a stored 0 shows nothing; a snack item ticks its heading box.
    EXPECT_EQ(edit(*editor, PlanField::AlcoholTimesAWeek)->text(), QString());
    EXPECT_EQ(edit(*editor, PlanField::SnackTimesAWeek)->text(), QStringLiteral("3"));
    EXPECT_TRUE(box(*editor, PlanField::Snack)->isChecked());
    // Exercise: the typed kind is back in its list and the filled kind text
    // ticks the prescription and with it the section.
    EXPECT_EQ(list(*editor, PlanField::ExerciseKind)->currentText(), QStringLiteral("水泳"));
    // UNDO1_KND 0 brings the typed kind text "水泳" back as the list's text, and UNDO1_HIND 2
    // selects the frequency shown here.
    EXPECT_EQ(list(*editor, PlanField::ExerciseFrequency)->currentText(), QStringLiteral("週"));
    EXPECT_TRUE(box(*editor, PlanField::ExercisePrescription)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::ExerciseBox)->isChecked());
    // Other lifestyle: leisure only ticks the section but not sleep.
    EXPECT_TRUE(box(*editor, PlanField::Leisure)->isChecked());
    // Leisure alone ticks the section box without ticking sleep.
    EXPECT_TRUE(box(*editor, PlanField::OtherLifestyleBox)->isChecked());
    EXPECT_FALSE(box(*editor, PlanField::Sleep)->isChecked());
    EXPECT_FALSE(box(*editor, PlanField::SmokingBox)->isChecked());
    EXPECT_TRUE(messages.entries().isEmpty());
}

// One sleep part alone ticks Sleep and the section; the quit-smoking flag ticks the smoking
// section in the same way.
TEST_F(EditorOpening, SleepComesBackFromItsParts) {
    StoredPlan plan = test::basicPlan(QStringLiteral("000123"), QStringLiteral("20260301"), 2);
    plan.SONOTA3_KBN2 = 1;
    plan.TABAKO3 = 1;
    storePlan(plan);
    const auto editor = openStored(QStringLiteral("20260301"), 2);
    EXPECT_TRUE(box(*editor, PlanField::SleepQuantity)->isChecked());
    EXPECT_FALSE(box(*editor, PlanField::SleepQuality)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::Sleep)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::OtherLifestyleBox)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::QuitSmokingMethod)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::SmokingBox)->isChecked());
}

// A flag of 0 does not untick a box that content ticks, and a flag of 1 ticks its box even without
// content. Boxes with neither, such as DailyActivity, stay unticked.
TEST_F(EditorOpening, StoredFlagsOnlyAddTicks) {
    StoredPlan plan = test::basicPlan(QStringLiteral("000123"), QStringLiteral("20260301"), 2);
    // Boxes whose flag is 0 but whose content ticks them while shown.
    plan.KETTO = QStringLiteral("120");
    // Set to 0 while the glucose value is filled; the glucose box must still end up ticked.
    plan.CB12 = 0;
    plan.UNDO1_KYOD = 1;
    plan.CB42 = 0;
    plan.CB41 = 0;
    // Flags without content.
    plan.CB27 = 1;
    // Flags set without matching content.
    plan.CB44 = 1;
    plan.KATEI = 1;
    plan.SOKORE_2 = 1;
    storePlan(plan);
    const auto editor = openStored(QStringLiteral("20260301"), 2);
    EXPECT_TRUE(box(*editor, PlanField::GlucoseBox)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::ExercisePrescription)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::ExerciseBox)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::DietBox)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::ExerciseCaution)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::HomeMeasurement)->isChecked());
    EXPECT_TRUE(box(*editor, PlanField::TotalCholesterolBox)->isChecked());
    EXPECT_FALSE(box(*editor, PlanField::DailyActivity)->isChecked());
}

TEST_F(EditorOpening, DateAndCountOfStoredPlans) {
    struct Case {
        QString kdate;
        QString pdate;
        int count;
        QString shownDate;
        QString label;
    };
    // A creation date equal to the stored date is shown; an empty one, or the non-date 99999999,
    // leaves the field blank while the stored date keeps the raw key. A count of 1 reads as the
    // first plan, and any other count as that continuation number.
    const Case cases[] = {
        {QStringLiteral("20260301"), QStringLiteral("20260301"), 1, QStringLiteral("令和08年03月01日"),
         QStringLiteral("初回")},
        {QStringLiteral("20260302"), QString(), 2, QString(), QStringLiteral("継続２回目")},
        {QStringLiteral("99999999"), QStringLiteral("99999999"), 4, QString(), QStringLiteral("継続４回目")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kdate.toStdString());
        StoredPlan plan = test::basicPlan(QStringLiteral("000123"), c.kdate, c.count);
        // PDATE is the date shown on the sheet, separate from the key date kdate.
        plan.PDATE = c.pdate;
        storePlan(plan);
        const auto editor = openStored(c.kdate, c.count);
        EXPECT_EQ(edit(*editor, PlanField::CreationDate)->text(), c.shownDate);
        EXPECT_EQ(editor->screenValues().text(PlanField::CreationDateStored), c.kdate);
        EXPECT_EQ(label(*editor, "lblPlanState")->text(), c.label);
    }
}

TEST_F(EditorOpening, APlanThatCannotBeReadLeavesTodayAndNew) {
    // Nothing is stored under this date and count, so the editor falls back to a new plan of today
    // but keeps the given count of 5 and still fills the patient panel.
    const auto editor = openStored(QStringLiteral("20250101"), 5);
    EXPECT_EQ(label(*editor, "lblPlanState")->text(), QStringLiteral("新規"));
    EXPECT_EQ(editor->screenValues().text(PlanField::CreationDateStored), QStringLiteral("20260401"));
    EXPECT_EQ(edit(*editor, PlanField::PatientName)->text(), QStringLiteral("山田　花子"));
    EXPECT_EQ(editor->count(), 5);
}

// The visible fields stay empty for a patient missing from the patient table, but the stored chart
// number keeps "999" for saving.
TEST_F(EditorOpening, AnUnknownPatientLeavesThePanelEmptyButKeepsTheChartNumber) {
    const auto editor = open(PlanForm::Form2026, QString(), 0, 1, 1, QStringLiteral("999"));
    EXPECT_EQ(edit(*editor, PlanField::ChartNumber)->text(), QString());
    EXPECT_EQ(edit(*editor, PlanField::PatientName)->text(), QString());
    EXPECT_EQ(editor->screenValues().text(PlanField::StoredChartNumber), QStringLiteral("999"));
}

TEST_F(EditorOpening, NextAndPreviousSwitchThePages) {
    const auto editor = openNew();
    QPushButton* next = button(*editor, "btnNextPage");
    EXPECT_EQ(next->text(), QStringLiteral("→次へ"));
    EXPECT_TRUE(memo(*editor, PlanField::AchievementGoal)->isVisible());
    EXPECT_FALSE(box(*editor, PlanField::ExerciseBox)->isVisible());
    // The same button toggles between the two pages, and its caption shows the direction.
    test::click(next);
    EXPECT_EQ(next->text(), QStringLiteral("←前へ"));
    EXPECT_FALSE(memo(*editor, PlanField::AchievementGoal)->isVisible());
    EXPECT_TRUE(box(*editor, PlanField::ExerciseBox)->isVisible());
    EXPECT_TRUE(button(*editor, "btnDoctorNames")->isVisible());
    test::click(next);
    EXPECT_EQ(next->text(), QStringLiteral("→次へ"));
    EXPECT_TRUE(memo(*editor, PlanField::AchievementGoal)->isVisible());
}

TEST_F(EditorOpening, DoctorFieldShowsTheListOrTheTextBox) {
    // No doctors: the text box.
    {
        const auto editor = openNew();
        EXPECT_FALSE(edit(*editor, PlanField::Doctor)->isHidden());
        EXPECT_TRUE(list(*editor, PlanField::DoctorList)->isHidden());
    }
    // One doctor and a pulse entry: the name in the text box.
    addDoctor(1, QStringLiteral("佐藤 一郎"), 1);
    // A kind-1 entry named "脈拍" does not count as a doctor, so one doctor leaves the text box
    // showing with that name.
    addDoctor(2, QStringLiteral("脈拍"), 1);
    {
        const auto editor = openNew();
        EXPECT_EQ(edit(*editor, PlanField::Doctor)->text(), QStringLiteral("佐藤 一郎"));
        EXPECT_FALSE(edit(*editor, PlanField::Doctor)->isHidden());
        EXPECT_EQ(list(*editor, PlanField::DoctorList)->count(), 1);
    }
    // Two doctors: the list, first chosen.
    addDoctor(3, QStringLiteral("鈴木 次郎"), 1);
    {
        // With two doctors the list replaces the text box and starts on the first name.
        const auto editor = openNew();
        QComboBox* doctors = list(*editor, PlanField::DoctorList);
        EXPECT_FALSE(doctors->isHidden());
        EXPECT_TRUE(edit(*editor, PlanField::Doctor)->isHidden());
        EXPECT_EQ(doctors->count(), 2);
        EXPECT_EQ(doctors->currentText(), QStringLiteral("佐藤 一郎"));
    }
    // The last doctor's name shows in the list's text.
    set(settings::param::lastDoctorName, QStringLiteral("鈴木 次郎"));
    {
        // The last doctor's name, when set, selects that name and is mirrored in the hidden text
        // box.
        const auto editor = openNew();
        EXPECT_EQ(list(*editor, PlanField::DoctorList)->currentText(), QStringLiteral("鈴木 次郎"));
        EXPECT_EQ(edit(*editor, PlanField::Doctor)->text(), QStringLiteral("鈴木 次郎"));
    }
}

TEST_F(EditorOpening, The2024FormShowsItsThreeBoxesAndOrdersItsTexts) {
    struct Case {
        PlanForm form;
        QString name;
        int width;
        bool boxesShown;
        // Given top to bottom; the check compares them with their on-screen order.
        QStringList captions; // top to bottom
    };
    const Case cases[] = {
        {PlanForm::Form2026,
         QStringLiteral("Plan2026Editor"),
         704,
         false,
         {QStringLiteral("【①達成目標】：患者と相談した目標"),
          QStringLiteral("【②行動目標】：患者と相談した目標"),
          QStringLiteral("【③目標の達成状況】（継続場合のみ）")}},
        {PlanForm::Form2024,
         QStringLiteral("Plan2024Editor"),
         707,
         true,
         {QStringLiteral("【①目標の達成状況】"), QStringLiteral("【②達成目標】：患者と相談した目標"),
          QStringLiteral("【③行動目標】：患者と相談した目標")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto editor = openNew(c.form);
        EXPECT_EQ(editor->objectName(), c.name);
        // The 2024 form is 3 pixels wider; both forms are 728 high.
        EXPECT_EQ(editor->width(), c.width);
        EXPECT_EQ(editor->height(), 728);
        // The three extra boxes show only on the 2024 form.
        for (PlanField name :
             {PlanField::DietNoGuidance, PlanField::ExerciseNoGuidance, PlanField::ExplanationConfirmed})
            EXPECT_EQ(!box(*editor, name)->isHidden(), c.boxesShown) << name;
        // The captions in the order they stand on page 1.
        QList<QLabel*> labels = editor->findChildren<QLabel*>();
        // Each pair holds the caption's y position in editor coordinates and its text, so sorting
        // the pairs orders the captions from top to bottom.
        QList<QPair<int, QString>> found;
        for (QLabel* caption : labels) {
            if (c.captions.contains(caption->text()))
                found.append({caption->mapTo(editor.get(), QPoint(0, 0)).y(), caption->text()});
        }
        std::sort(found.begin(), found.end());
        QStringList ordered;
        for (const auto& entry : found)
            ordered.append(entry.second);
        EXPECT_EQ(ordered, c.captions);
        // Each memo sits under its own caption: status is GoalStatus.
        const int statusY = memo(*editor, PlanField::GoalStatus)->mapTo(editor.get(), QPoint(0, 0)).y();
        const int goalY = memo(*editor, PlanField::AchievementGoal)->mapTo(editor.get(), QPoint(0, 0)).y();
        // The status memo stands above the achievement memo only on the 2024 form, matching its
        // caption order.
        EXPECT_EQ(statusY < goalY, c.form == PlanForm::Form2024);
    }
}

TEST_F(EditorOpening, TabGoesThroughTheGoalTextsInTheOrderTheyStand) {
    struct Case {
        PlanForm form;
        QList<PlanField> memos;
    };
    const Case cases[] = {
        {PlanForm::Form2026, {PlanField::AchievementGoal, PlanField::ActionGoal, PlanField::GoalStatus}},
        {PlanForm::Form2024, {PlanField::GoalStatus, PlanField::AchievementGoal, PlanField::ActionGoal}},
    };
    for (const Case& c : cases) {
        const auto editor = openNew(c.form);
        QWidget* field = edit(*editor, PlanField::GoalHbA1c);
        // Starts from the HbA1c goal field, just before the goal texts.
        field->setFocus(Qt::MouseFocusReason);
        QList<PlanField> visited;
        // Twelve Tab presses cover the three memos. The list must match exactly, so each memo is
        // reached once, in order, and Tab moves focus out of a memo instead of being typed into
        // it.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(editor->focusWidget(), Qt::Key_Tab);
            for (PlanField text : c.memos) {
                if (editor->focusWidget() == editor->field(text))
                    visited.append(text);
            }
        }
        EXPECT_EQ(visited, c.memos);
    }
}

TEST_F(EditorOpening, EveryControlFitsTheFormsClientArea) {
    for (PlanForm form : {PlanForm::Form2026, PlanForm::Form2024}) {
        const auto editor = openNew(form);
        // The layout's minimum size must fit the window's size, or some controls would be squeezed
        // or cut off.
        const QSize needed = editor->layout()->minimumSize();
        EXPECT_LE(needed.width(), editor->width());
        EXPECT_LE(needed.height(), editor->height());
    }
}

// Without the setting, minimum equals maximum, so the window cannot be resized.
TEST_F(EditorOpening, SizeableOnlyWithTheMaxSetting) {
    {
        const auto editor = openNew();
        EXPECT_EQ(editor->minimumSize(), editor->maximumSize());
    }
    set(settings::param::sizeableScreens, QStringLiteral("1"));
    // With the setting "1", the window is resizable and has a maximize button, yet it still opens
    // at 704 × 728.
    const auto editor = openNew();
    EXPECT_NE(editor->minimumSize(), editor->maximumSize());
    EXPECT_TRUE(editor->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(editor->size(), QSize(704, 728));
}

} // namespace
} // namespace tesmarin

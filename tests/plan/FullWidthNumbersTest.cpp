// Numbers typed in full width ("１２", as Japanese input methods type them) in
// every number field of the editors and the side dialogs: kept as the same
// number typed in half width would be, shown again after reopening and
// printed on the sheet; a field that holds no number is named and the save
// refused.

#include "EditorTestSupport.h"
#include "plan/screens/dialogs/AgeDialog.h"
#include "plan/screens/dialogs/ContinuationCountDialog.h"
#include "plan/screens/form2022/Plan2022Editor.h"
#include "plan/screens/form2022/Plan2022SecondSheet.h"
#include "print/PlanSheets.h"
#include "report/Report.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace tesmarin {
namespace {

using test::child;
using test::click;
using test::EditorTest;
using test::typeInto;

// One number field: what is typed in full width, the half-width form the
// column must hold, how the column reads, and the sheet object that prints
// it (empty: the sheet of that editor does not print the field by itself).
struct NumberCase {
    PlanField control;
    QString fullWidth;
    QString stored;
    std::function<QString(const StoredPlan&)> column;
    const char* printedIn;
};

// The same characters typed in half width (compatibility folding of Unicode,
// independent of the program's own folding).
QString asciiDigits(const QString& fullWidth) {
    return fullWidth.normalized(QString::NormalizationForm_KC);
}

QString number(int value) {
    return QString::number(value);
}

// The fields the 2024/2026 editor and the 2022 first sheet share; the order
// is the order they are typed in (the goal weight before the BMI it sets);
// stored is the column's form of the number.
QList<NumberCase> commonCases(bool sheet2022) {
    // The 2024/2026 sheets print the current measured values inside a text.
    auto printed = [sheet2022](const char* object) { return sheet2022 ? object : ""; };
    return {
        // Showa 35 is 1960.
        {PlanField::BirthYear, QStringLiteral("３５"), QStringLiteral("1960"),
         [](const StoredPlan& p) { return p.BIRTHDAY.left(4); }, "BYY"},
        {PlanField::BirthMonth, QStringLiteral("０７"), QStringLiteral("07"),
         [](const StoredPlan& p) { return p.BIRTHDAY.mid(4, 2); }, "BMM"},
        {PlanField::BirthDay, QStringLiteral("２１"), QStringLiteral("21"),
         [](const StoredPlan& p) { return p.BIRTHDAY.mid(6, 2); }, "BDD"},
        {PlanField::Height, QStringLiteral("１７０．５"), QStringLiteral("170.5"),
         [](const StoredPlan& p) { return p.SINCHO; }, printed("SINCHO")},
        {PlanField::Weight, QStringLiteral("６５"), QStringLiteral("65"),
         [](const StoredPlan& p) { return p.TAIJYU1; }, printed("TAIJYU1")},
        {PlanField::GoalWeight, QStringLiteral("６２"), QStringLiteral("62"),
         [](const StoredPlan& p) { return p.TAIJYU2; }, "TAIJYU2"},
        {PlanField::GoalBmi, QStringLiteral("２２．１"), QStringLiteral("22.1"),
         [](const StoredPlan& p) { return p.BMI; }, "BMI"},
        {PlanField::Systolic, QStringLiteral("１３８"), QStringLiteral("138"),
         [](const StoredPlan& p) { return p.SYUSYUKU1; }, printed("SYUSYUKU1")},
        {PlanField::Diastolic, QStringLiteral("８８"), QStringLiteral("88"),
         [](const StoredPlan& p) { return p.KAKUCHO1; }, printed("KAKUCHO1")},
        {PlanField::GoalSystolic, QStringLiteral("１３０"), QStringLiteral("130"),
         [](const StoredPlan& p) { return p.SYUSYUKU2; }, "SYUSYUKU2"},
        {PlanField::GoalDiastolic, QStringLiteral("８０"), QStringLiteral("80"),
         [](const StoredPlan& p) { return p.KAKUCHO2; }, "KAKUCHO2"},
        {PlanField::BloodDrawMonth, QStringLiteral("１２"), QStringLiteral("12"),
         [](const StoredPlan& p) { return p.SAIKETUDAY.mid(4, 2); }, "SMM"},
        {PlanField::BloodDrawDay, QStringLiteral("５"), QStringLiteral("05"),
         [](const StoredPlan& p) { return p.SAIKETUDAY.mid(6, 2); }, "SDD"},
        {PlanField::HoursAfterMeal, QStringLiteral("２"), QStringLiteral("2"),
         [](const StoredPlan& p) { return p.KTIME; }, "KTIME"},
        {PlanField::Glucose, QStringLiteral("１１０"), QStringLiteral("110"),
         [](const StoredPlan& p) { return p.KETTO; }, "KETTO"},
        {PlanField::HbA1c, QStringLiteral("６．８"), QStringLiteral("6.8"),
         [](const StoredPlan& p) { return p.HBA1C1; }, "HBA1C1"},
        {PlanField::GoalHbA1c, QStringLiteral("６．５"), QStringLiteral("6.5"),
         [](const StoredPlan& p) { return p.HBA1C2; }, "HBA1C2"},
        {PlanField::TotalCholesterol, QStringLiteral("２２０"), QStringLiteral("220"),
         [](const StoredPlan& p) { return p.SOKORE; }, "SOKORE"},
        {PlanField::Triglycerides, QStringLiteral("１５０"), QStringLiteral("150"),
         [](const StoredPlan& p) { return p.CHUSEI; }, "CHUSEI"},
        {PlanField::HdlCholesterol, QStringLiteral("４５"), QStringLiteral("45"),
         [](const StoredPlan& p) { return p.HDL; }, "HDL"},
        {PlanField::LdlCholesterol, QStringLiteral("１４０"), QStringLiteral("140"),
         [](const StoredPlan& p) { return p.LDL; }, "LDL"},
    };
}

// The texts of every object of a filled sheet, by name.
QHash<QString, QString> filledTexts(PlanSheet kind, const StoredPlan& plan, int count) {
    Report sheet = loadPlanSheet(kind);
    if (kind == PlanSheet::Sheet2022)
        fillPlan2022(sheet, plan, count);
    else if (kind == PlanSheet::Sheet2026)
        fillPlan2026(sheet, plan, planFillOptionsFromSettings(count, 0));
    else
        fillPlan2024First(sheet, plan, planFillOptionsFromSettings(count, 0));
    QHash<QString, QString> texts;
    for (const ReportObject* object : sheet.objects())
        texts.insert(object->name, object->visible ? object->text : QString());
    return texts;
}

// What one run of an editor left behind: the stored plan, the fields shown
// when it is opened again and the filled sheet.
struct Outcome {
    StoredPlan stored;
    QHash<QString, QString> reopened;
    QHash<QString, QString> printed;
};

class FullWidthNumbers : public EditorTest {
protected:
    // Types every field of the cases (full width or the stored half-width
    // form), saves and closes, reopens and fills the sheet.
    Outcome runEditor(PlanForm form, const QList<NumberCase>& cases, bool fullWidth) {
        Outcome outcome;
        {
            const auto editor = openNew(form, 3);
            for (const NumberCase& c : cases)
                type(*editor, c.control, fullWidth ? c.fullWidth : asciiDigits(c.fullWidth));
            saveAndClose(*editor);
            EXPECT_FALSE(editor->isVisible()) << messages.texts().join(QLatin1Char('/')).toStdString();
        }
        const std::optional<StoredPlan> saved = plan(QStringLiteral("000123"), QStringLiteral("20260401"));
        EXPECT_TRUE(saved);
        if (!saved)
            return outcome;
        outcome.stored = *saved;
        const auto reopened = openStored(QStringLiteral("20260401"), 1, form);
        for (const NumberCase& c : cases)
            outcome.reopened.insert(planFieldName(c.control), edit(*reopened, c.control)->text());
        outcome.printed =
            filledTexts(form == PlanForm::Form2026 ? PlanSheet::Sheet2026 : PlanSheet::First2024, *saved, 1);
        reopened->close();
        deletePlans();
        return outcome;
    }

    void deletePlans() { exec(QStringLiteral("delete from \"TESMARIN\"")); }

    static void expectSameOutcome(const QList<NumberCase>& cases, const Outcome& full, const Outcome& half) {
        for (const NumberCase& c : cases) {
            SCOPED_TRACE(planFieldName(c.control).toStdString());
            const QString name = planFieldName(c.control);
            EXPECT_EQ(c.column(full.stored), c.stored);
            EXPECT_EQ(c.column(full.stored), c.column(half.stored));
            EXPECT_FALSE(full.reopened.value(name).isEmpty());
            EXPECT_EQ(full.reopened.value(name), half.reopened.value(name));
            if (c.printedIn != nullptr && *c.printedIn != '\0') {
                const QString object = QLatin1String(c.printedIn);
                ASSERT_TRUE(full.printed.contains(object)) << c.printedIn;
                EXPECT_FALSE(full.printed.value(object).trimmed().isEmpty()) << c.printedIn;
                EXPECT_EQ(full.printed.value(object), half.printed.value(object)) << c.printedIn;
            }
        }
        // Nothing else on the sheet differs either (the measured values the
        // sheet writes into its texts among them).
        EXPECT_EQ(full.printed, half.printed);
    }
};

TEST_F(FullWidthNumbers, EveryNumberFieldOfThe2024And2026EditorKeepsShowsAndPrintsTheNumber) {
    QList<NumberCase> cases = commonCases(false);
    cases.append({PlanField::AlcoholTimesAWeek, QStringLiteral("２"), QStringLiteral("2"),
                  [](const StoredPlan& p) { return number(p.SHOKUJI4_KIS); }, "SHOKUJI4_KIS"});
    cases.append({PlanField::SnackTimesAWeek, QStringLiteral("３"), QStringLiteral("3"),
                  [](const StoredPlan& p) { return number(p.SHOKUJI5_KIS); }, "SHOKUJI5_KIS"});
    // The exercise's days per week and pulse are text columns: the digits
    // are stored as typed in half width.
    cases.append({PlanField::ExerciseDays, QStringLiteral("５"), QStringLiteral("5"),
                  [](const StoredPlan& p) { return p.UNDO1_HIND_NAIYO; }, ""});
    cases.append({PlanField::ExercisePulse, QStringLiteral("１１０"), QStringLiteral("110"),
                  [](const StoredPlan& p) { return p.UNDO1_KYOD_HAKU; }, ""});
    for (PlanForm form : {PlanForm::Form2026, PlanForm::Form2024}) {
        SCOPED_TRACE(form == PlanForm::Form2026 ? "2026" : "2024");
        set(settings::data::formRevision,
            form == PlanForm::Form2026 ? QStringLiteral("3") : QStringLiteral("2"));
        const Outcome full = runEditor(form, cases, true);
        const Outcome half = runEditor(form, cases, false);
        expectSameOutcome(cases, full, half);
        // The measured values the 2026 sheet writes into its status text.
        if (form == PlanForm::Form2026) {
            EXPECT_TRUE(full.printed.value(QStringLiteral("JYOKYO")).contains(QStringLiteral("体重 65 kg")))
                << full.printed.value(QStringLiteral("JYOKYO")).toStdString();
        }
    }
    EXPECT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('/')).toStdString();
}

TEST_F(FullWidthNumbers, AFieldThatHoldsNoNumberIsNamedAndNothingIsSaved) {
    struct Case {
        PlanField control;
        QString typed;
        QString named;
    };
    const Case cases[] = {
        {PlanField::Glucose, QStringLiteral("１１０ｍｇ"), QStringLiteral("血糖「110mg」")},
        {PlanField::BloodDrawMonth, QStringLiteral("１ａ"), QStringLiteral("採血日（月）「1a」")},
        {PlanField::SnackTimesAWeek, QStringLiteral("毎日"), QStringLiteral("間食（週の回数）「毎日」")},
        // What a number parser would read is no number a person types.
        {PlanField::GoalWeight, QStringLiteral("1e2"), QStringLiteral("目標体重「1e2」")},
        {PlanField::Height, QStringLiteral("１７０．．５"), QStringLiteral("身長「170..5」")},
        {PlanField::Systolic, QStringLiteral("-120"), QStringLiteral("血圧（収縮期）「-120」")},
        {PlanField::BirthMonth, QStringLiteral("４．"), QStringLiteral("生年月日（月）「4.」")},
        {PlanField::ExercisePulse, QStringLiteral("１１０くらい"),
         QStringLiteral("運動の強度（拍/分）「110くらい」")},
        {PlanField::ExerciseDays, QStringLiteral("3-4"), QStringLiteral("運動の頻度（日）「3-4」")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(planFieldName(c.control).toStdString());
        messages.clear();
        const auto editor = openNew(PlanForm::Form2026, 3);
        type(*editor, c.control, c.typed);
        // Back on the first page: the refusal shows the field's page.
        if (!button(*editor, "btnPrint")->isVisible())
            click(button(*editor, "btnNextPage"));
        saveAndClose(*editor);
        ASSERT_EQ(messages.entries().size(), 1);
        EXPECT_TRUE(messages.entries().first().text.contains(c.named))
            << messages.texts().first().toStdString();
        EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(edit(*editor, c.control)->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), edit(*editor, c.control));
        EXPECT_FALSE(plan(QStringLiteral("000123"), QStringLiteral("20260401")));
    }
}

TEST_F(FullWidthNumbers, TheGoalWeightWarningNamesTheGoalWeightAsTheSaveCheckDoes) {
    const auto editor = openNew(PlanForm::Form2026, 3);
    type(*editor, PlanField::Height, QStringLiteral("170"));
    typeAndLeave(*editor, PlanField::GoalWeight, QStringLiteral("61kg"));
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.entries().first().text.startsWith(QStringLiteral("目標体重「61kg」")))
        << messages.texts().first().toStdString();
    // Nothing was computed from it.
    EXPECT_TRUE(edit(*editor, PlanField::GoalBmi)->text().isEmpty());
    messages.clear();
    saveAndClose(*editor);
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.entries().first().text.startsWith(QStringLiteral("目標体重「61kg」")))
        << messages.texts().first().toStdString();
}

class FullWidthNumbers2022 : public FullWidthNumbers {
protected:
    void SetUp() override {
        FullWidthNumbers::SetUp();
        set(settings::data::formRevision, QStringLiteral("1"));
    }

    Outcome run2022(const QList<NumberCase>& first, const QList<NumberCase>& second, bool fullWidth) {
        Outcome outcome;
        {
            auto sheet = std::make_unique<Plan2022Editor>(clinic);
            sheet->openPlan(QStringLiteral("000123"), QString(), 0, 1, 1);
            test::showActive(sheet.get());
            for (const NumberCase& c : first)
                typeInto(child<QLineEdit>(*sheet, c.control),
                         fullWidth ? c.fullWidth : asciiDigits(c.fullWidth));
            test::whenModal<Plan2022SecondSheet>([&](Plan2022SecondSheet& shown) {
                for (const NumberCase& c : second)
                    typeInto(child<QLineEdit>(shown, c.control),
                             fullWidth ? c.fullWidth : asciiDigits(c.fullWidth));
                click(child<QPushButton>(shown, "btnBack"));
            });
            click(child<QPushButton>(*sheet, "btnSecondSheet"));
            click(child<QPushButton>(*sheet, "btnClose"));
            EXPECT_FALSE(sheet->isVisible()) << messages.texts().join(QLatin1Char('/')).toStdString();
        }
        const std::optional<StoredPlan> saved = plan(QStringLiteral("000123"), QStringLiteral("20260401"));
        EXPECT_TRUE(saved);
        if (!saved)
            return outcome;
        outcome.stored = *saved;
        auto reopened = std::make_unique<Plan2022Editor>(clinic);
        reopened->openPlan(QStringLiteral("000123"), QStringLiteral("20260401"), 0, 0, 2);
        test::showActive(reopened.get());
        for (const NumberCase& c : first)
            outcome.reopened.insert(planFieldName(c.control), child<QLineEdit>(*reopened, c.control)->text());
        test::whenModal<Plan2022SecondSheet>([&](Plan2022SecondSheet& shown) {
            for (const NumberCase& c : second)
                outcome.reopened.insert(planFieldName(c.control), child<QLineEdit>(shown, c.control)->text());
            click(child<QPushButton>(shown, "btnBack"));
        });
        click(child<QPushButton>(*reopened, "btnSecondSheet"));
        reopened->close();
        outcome.printed = filledTexts(PlanSheet::Sheet2022, *saved, 1);
        deletePlans();
        return outcome;
    }
};

TEST_F(FullWidthNumbers2022, EveryNumberFieldOfBothSheetsKeepsShowsAndPrintsTheNumber) {
    // Its BMI field is computed, not typed.
    QList<NumberCase> first = commonCases(true);
    first.removeIf([](const NumberCase& c) { return c.control == PlanField::GoalBmi; });
    // The second sheet's weekly counts and exercise numbers.
    const QList<NumberCase> second = {
        {PlanField::AlcoholTimesAWeek, QStringLiteral("２"), QStringLiteral("2"),
         [](const StoredPlan& p) { return number(p.SHOKUJI4_KIS); }, "SHOKUJI4_KIS"},
        {PlanField::SnackTimesAWeek, QStringLiteral("１"), QStringLiteral("1"),
         [](const StoredPlan& p) { return number(p.SHOKUJI5_KIS); }, "SHOKUJI5_KIS"},
        {PlanField::ExerciseDays, QStringLiteral("４"), QStringLiteral("4"),
         [](const StoredPlan& p) { return p.UNDO1_HIND_NAIYO; }, ""},
        {PlanField::ExercisePulse, QStringLiteral("１２０"), QStringLiteral("120"),
         [](const StoredPlan& p) { return p.UNDO1_KYOD_HAKU; }, ""},
    };
    const Outcome full = run2022(first, second, true);
    const Outcome half = run2022(first, second, false);
    QList<NumberCase> all = first;
    all.append(second);
    expectSameOutcome(all, full, half);
    EXPECT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('/')).toStdString();
}

// The blood-draw date of every editor: an impossible month or day is
// refused at saving with a warning that names 採血日, the cursor in the
// wrong field and nothing stored; a real date (the clock says 2026, not a
// leap year) is stored.
struct DateCase {
    QString month;
    QString day;
    std::optional<PlanField> wrongField; // none: the date is accepted
    QString stored;                      // SAIKETUDAY when accepted
};

const DateCase kDateCases[] = {
    {QStringLiteral("１３"), QStringLiteral("３２"), PlanField::BloodDrawMonth, {}},
    {QStringLiteral("0"), QStringLiteral("10"), PlanField::BloodDrawMonth, {}},
    {QStringLiteral("4"), QStringLiteral("31"), PlanField::BloodDrawDay, {}},
    {QStringLiteral("２"), QStringLiteral("２９"), PlanField::BloodDrawDay, {}},
    {QStringLiteral("4"), QString(), PlanField::BloodDrawDay, {}},
    {QString(), QStringLiteral("5"), PlanField::BloodDrawMonth, {}},
    {QStringLiteral("２"), QStringLiteral("２８"), std::nullopt, QStringLiteral("20260228")},
    {QStringLiteral("１２"), QStringLiteral("３１"), std::nullopt, QStringLiteral("20261231")},
    {QString(), QString(), std::nullopt, QStringLiteral("2026")},
};

// What one save with a blood-draw date left: the date stored when it may
// be saved, else one warning that names 採血日, the screen still open with
// the cursor in the wrong field, and nothing stored.
void expectDateOutcome(const DateCase& c, const test::RecordingMessenger& messages,
                       const std::optional<StoredPlan>& saved, const QWidget& screen,
                       const QWidget* wrongField) {
    if (!c.wrongField) {
        EXPECT_TRUE(messages.entries().isEmpty()) << messages.texts().join(u'/').toStdString();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->SAIKETUDAY, c.stored);
        return;
    }
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.entries().first().text.startsWith(QStringLiteral("採血日")))
        << messages.texts().first().toStdString();
    EXPECT_EQ(messages.entries().first().icon, MessageIcon::Warning);
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), wrongField);
    EXPECT_FALSE(saved);
}

TEST_F(FullWidthNumbers, AnImpossibleBloodDrawDateIsRefusedNamingTheField) {
    for (PlanForm form : {PlanForm::Form2026, PlanForm::Form2024}) {
        for (const DateCase& c : kDateCases) {
            SCOPED_TRACE((form == PlanForm::Form2026 ? "2026 " : "2024 ") +
                         (c.month + u'/' + c.day).toStdString());
            messages.clear();
            const auto editor = openNew(form, 3);
            type(*editor, PlanField::GoalWeight, QStringLiteral("60"));
            type(*editor, PlanField::BloodDrawMonth, c.month);
            type(*editor, PlanField::BloodDrawDay, c.day);
            saveAndClose(*editor);
            expectDateOutcome(c, messages, plan(QStringLiteral("000123"), QStringLiteral("20260401")),
                              *editor, c.wrongField ? edit(*editor, *c.wrongField) : nullptr);
            deletePlans();
        }
    }
}

TEST_F(FullWidthNumbers, TheBloodDrawDateOfThe2022SheetIsCheckedAlike) {
    set(settings::data::formRevision, QStringLiteral("1"));
    for (const DateCase& c : kDateCases) {
        SCOPED_TRACE((c.month + u'/' + c.day).toStdString());
        messages.clear();
        auto sheet = std::make_unique<Plan2022Editor>(clinic);
        sheet->openPlan(QStringLiteral("000123"), QString(), 0, 1, 1);
        test::showActive(sheet.get());
        typeInto(child<QLineEdit>(*sheet, PlanField::GoalSystolic), QStringLiteral("130"));
        typeInto(child<QLineEdit>(*sheet, PlanField::BloodDrawMonth), c.month);
        typeInto(child<QLineEdit>(*sheet, PlanField::BloodDrawDay), c.day);
        click(child<QPushButton>(*sheet, "btnClose"));
        expectDateOutcome(c, messages, plan(QStringLiteral("000123"), QStringLiteral("20260401")), *sheet,
                          c.wrongField ? child<QLineEdit>(*sheet, *c.wrongField) : nullptr);
        deletePlans();
    }
}

TEST(FullWidthDialogs, TheCountAndAgeDialogsTakeFullWidthDigits) {
    test::RecordingMessenger messages;
    ContinuationCountDialog count;
    int kept = 2;
    test::whenModal<ContinuationCountDialog>([](ContinuationCountDialog& shown) {
        typeInto(child<QLineEdit>(shown, "CountAfter"), QStringLiteral("１２"));
        EXPECT_EQ(child<QLineEdit>(shown, "CountAfter")->text(), QStringLiteral("12"));
        click(child<QPushButton>(shown, "btnOK"));
    });
    count.ask(kept);
    EXPECT_EQ(kept, 12);

    AgeDialog age;
    test::whenModal<AgeDialog>([](AgeDialog& shown) {
        typeInto(child<QLineEdit>(shown, "AgeAfter"), QStringLiteral("６７"));
        click(child<QPushButton>(shown, "btnOK"));
    });
    EXPECT_EQ(age.ask(64), 67);
    EXPECT_TRUE(messages.entries().isEmpty()) << messages.texts().join(QLatin1Char('/')).toStdString();
}

} // namespace
} // namespace tesmarin

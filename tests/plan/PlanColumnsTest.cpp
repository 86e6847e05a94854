// The control-to-column tables of the editors, without a window: every
// table carries a record's values to the screen and back unchanged, and no
// control of a form holds two columns.

#include "plan/shared/PlanColumns.h"

#include "plan/form2022/Plan2022Record.h"
#include "plan/form2024/PlanRecordBuilder.h"
#include "plan/shared/PlanFieldColumns.h"
#include "plan/shared/PlanGuidanceColumns.h"

#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace tesmarin {
namespace {

struct FormTables {
    const char* form;
    std::vector<PlanSection> sections;
};

std::vector<FormTables> formTables() {
    std::vector<PlanSection> shared = {diseaseColumns(), measuredValueColumns(), bloodTestColumns(),
                                       interviewColumns(), nutritionColumns()};
    FormTables form2022{"2022", shared};
    form2022.sections.push_back(goalTextColumns2022());
    // The second sheet is a screen of its own: its control names start again.
    FormTables sheet2022{"2022 second sheet", {}};
    for (PlanSection section : secondSheetSections2022())
        sheet2022.sections.push_back(section);
    FormTables form2024{"2024/2026", shared};
    for (PlanSection section :
         {goalColumns2024(), dietColumns(GuidanceForm::Form2024), exerciseColumns(GuidanceForm::Form2024),
          smokingColumns(GuidanceForm::Form2024), otherLifestyleColumns(GuidanceForm::Form2024),
          testFlagColumns2024()})
        form2024.sections.push_back(section);
    return {form2022, sheet2022, form2024};
}

std::string name(const FieldColumn& column) {
    return planFieldName(column.field).toStdString();
}

// A stored value of the column that the screen can show: texts with blanks
// inside (memos keep outer blanks), ticks as 1, list positions and whole
// numbers above 0.
void fillColumn(const FieldColumn& column, int seed, StoredPlan& record) {
    switch (column.kind) {
    case FieldKind::Text:
        record.*column.text = QStringLiteral("値 %1").arg(seed);
        break;
    case FieldKind::Memo:
        record.*column.text = QStringLiteral(" 一行目 %1\n二行目 ").arg(seed);
        break;
    case FieldKind::Check:
        record.*column.number = 1;
        break;
    case FieldKind::Choice:
        record.*column.number = 1 + seed % 2;
        break;
    case FieldKind::Number:
        record.*column.number = 10 + seed;
        break;
    }
}

TEST(PlanColumns, EveryTableCarriesARecordToTheScreenAndBack) {
    for (const FormTables& form : formTables()) {
        for (PlanSection section : form.sections) {
            StoredPlan stored;
            int seed = 0;
            for (const FieldColumn& column : section)
                fillColumn(column, ++seed, stored);
            StoredPlan saved;
            writeColumns(section, valuesOfColumns(section, stored), saved);
            for (const FieldColumn& column : section) {
                if (column.text != nullptr)
                    EXPECT_EQ(saved.*column.text, stored.*column.text) << form.form << " " << name(column);
                else
                    EXPECT_EQ(saved.*column.number, stored.*column.number)
                        << form.form << " " << name(column);
            }
            // And an empty record stays empty.
            StoredPlan empty;
            StoredPlan savedEmpty = stored;
            writeColumns(section, valuesOfColumns(section, empty), savedEmpty);
            for (const FieldColumn& column : section) {
                if (column.text != nullptr)
                    EXPECT_TRUE((savedEmpty.*column.text).isEmpty()) << form.form << " " << name(column);
                else
                    EXPECT_EQ(savedEmpty.*column.number, 0) << form.form << " " << name(column);
            }
        }
    }
}

TEST(PlanColumns, NoControlOfAFormHoldsTwoColumnsAndNoColumnTwoControls) {
    for (const FormTables& form : formTables()) {
        QSet<QString> controls;
        std::vector<QString StoredPlan::*> texts;
        std::vector<int StoredPlan::*> numbers;
        for (PlanSection section : form.sections) {
            for (const FieldColumn& column : section) {
                EXPECT_FALSE(controls.contains(planFieldName(column.field)))
                    << form.form << " " << name(column);
                controls.insert(planFieldName(column.field));
                // Exactly one field, of the type the kind asks for.
                const bool isText = column.kind == FieldKind::Text || column.kind == FieldKind::Memo;
                EXPECT_EQ(column.text != nullptr, isText) << name(column);
                EXPECT_EQ(column.number != nullptr, !isText) << name(column);
                if (column.text != nullptr) {
                    EXPECT_EQ(std::count(texts.begin(), texts.end(), column.text), 0)
                        << form.form << " " << name(column);
                    texts.push_back(column.text);
                } else {
                    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), column.number), 0)
                        << form.form << " " << name(column);
                    numbers.push_back(column.number);
                }
            }
        }
    }
}

TEST(PlanColumns, ClearingASectionEmptiesItsColumnsOnly) {
    StoredPlan record;
    record.PATIENT_NO = QStringLiteral("000123");
    record.SINCHO = QStringLiteral("170");
    record.KUHUKU = 1;
    record.EIYO = 2;
    clearColumns(measuredValueColumns(), record);
    clearColumns(nutritionColumns(), record);
    EXPECT_TRUE(record.SINCHO.isEmpty());
    EXPECT_EQ(record.EIYO, 0);
    EXPECT_EQ(record.PATIENT_NO, QStringLiteral("000123"));
    EXPECT_EQ(record.KUHUKU, 1);
}

// The printed sheets show a field's column as storedColumnOf gathers it from
// every table: a field held by several tables (the guidance rows of both
// editors, the goal texts of both forms) names the same column of the same
// kind in each, and the gathering holds every table's row.
TEST(PlanColumns, AFieldHasOneStoredColumnWhicheverTableHoldsIt) {
    for (const FieldColumn& row : everyFieldColumn()) {
        const std::optional<FieldColumn> column = storedColumnOf(row.field);
        ASSERT_TRUE(column.has_value()) << name(row);
        EXPECT_EQ(column->kind, row.kind) << name(row);
        EXPECT_EQ(column->text, row.text) << name(row);
        EXPECT_EQ(column->number, row.number) << name(row);
    }
    // A few of them as the sheets use them, and fields with no column.
    EXPECT_EQ(storedColumnOf(PlanField::HomeWaist)->number, &StoredPlan::SONOTA5_KBN4);
    EXPECT_EQ(storedColumnOf(PlanField::AchievementGoal)->text, &StoredPlan::TASSEI);
    EXPECT_EQ(storedColumnOf(PlanField::AchievementGoal)->kind, FieldKind::Memo);
    EXPECT_EQ(storedColumnOf(PlanField::DietStaff)->text, &StoredPlan::TANTO_NM);
    EXPECT_EQ(storedColumnOf(PlanField::Sex)->number, &StoredPlan::SEX);
    EXPECT_EQ(storedColumnOf(PlanField::SecondDoctor)->text, &StoredPlan::DR_NM2);
    EXPECT_FALSE(storedColumnOf(PlanField::Sleep).has_value());
    EXPECT_FALSE(storedColumnOf(PlanField::BirthEra).has_value());
    EXPECT_FALSE(storedColumnOf(PlanField::HealthCheckYes).has_value());
}

TEST(PlanField, EveryFieldIsFoundByItsName) {
    for (int i = 0; i < planFieldCount; ++i) {
        const auto field = static_cast<PlanField>(i);
        EXPECT_EQ(planFieldNamed(planFieldName(field)), field) << planFieldName(field).toStdString();
    }
    EXPECT_FALSE(planFieldNamed(u"HomeWaist_1").has_value());
    EXPECT_FALSE(planFieldNamed(u"homewaist").has_value());
    EXPECT_FALSE(planFieldNamed(u"SONOTA5_KBN4").has_value());
    EXPECT_FALSE(planFieldNamed(u"").has_value());
}

} // namespace
} // namespace tesmarin

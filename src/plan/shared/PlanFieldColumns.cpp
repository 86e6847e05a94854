/*
 * Gathers every column table of the plan form into one flat list, and looks up the stored column
 * of a single field. everyFieldColumn concatenates the fixed tables, the four guidance sections of
 * both editors and the 2022 second-sheet sections. storedColumnOf builds a hash from that list
 * once and answers each lookup from it.
 */
#include "plan/shared/PlanFieldColumns.h"

#include "plan/form2022/Plan2022Record.h"
#include "plan/form2024/PlanRecordBuilder.h"
#include "plan/shared/PlanGuidanceColumns.h"

#include <QHash>

namespace tesmarin {

std::vector<FieldColumn> everyFieldColumn() {
    std::vector<PlanSection> sections = {headerColumns(),    diseaseColumns(),      measuredValueColumns(),
                                         bloodTestColumns(), interviewColumns(),    nutritionColumns(),
                                         goalColumns2024(),  testFlagColumns2024(), goalTextColumns2022()};
    // Each guidance section is added once per editor, so a row both editors show appears twice in
    // the list.
    for (GuidanceForm form : {GuidanceForm::Form2022, GuidanceForm::Form2024}) {
        for (PlanSection section : guidanceSections(form))
            sections.push_back(section);
    }
    for (PlanSection section : secondSheetSections2022())
        sections.push_back(section);
    std::vector<FieldColumn> columns;
    for (PlanSection section : sections)
        columns.insert(columns.end(), section.begin(), section.end());
    return columns;
}

std::optional<FieldColumn> storedColumnOf(PlanField field) {
    static const QHash<PlanField, FieldColumn> columns = [] {
        QHash<PlanField, FieldColumn> byField;
        for (const FieldColumn& column : everyFieldColumn()) {
            // The first row met for a field wins, in the order everyFieldColumn lists the tables.
            if (!byField.contains(column.field))
                byField.insert(column.field, column);
        }
        return byField;
    }();
    const auto found = columns.constFind(field);
    if (found == columns.cend())
        return std::nullopt;
    return found.value();
}

} // namespace tesmarin

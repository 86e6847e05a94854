#pragma once

// The automatic ticks of the plan editors: a field that holds a value ticks
// the box of its line or section. Which field ticks which box, and when, is
// a table per screen; the screens only report what happened to a field and
// tick the boxes these rules name. Plain code: tests run it without a window.

#include "db/ClinicRecords.h"
#include "plan/model/PlanField.h"
#include "plan/shared/PlanScreenValues.h"

#include <QList>
#include <span>

namespace tesmarin {

// The screens that tick boxes by these rules.
enum class TickingScreen {
    First2022,  // the first sheet of the 2022 editor
    Second2022, // its second sheet ("重点を置く領域")
    Editor2024, // the 2024/2026 editor
};

// When a field's value ticks a box.
enum class TickMoment {
    Typing,   // as the text of a field changes
    Choosing, // as an entry of a list is chosen
    Ticking,  // as a box is ticked
    Leaving,  // as the cursor leaves the field
};

// One rule: when source holds a value at the moment, box is ticked.
struct TickRule {
    PlanField source;
    TickMoment moment;
    PlanField box;
};

// The rules of a screen.
std::span<const TickRule> tickRules(TickingScreen screen);

// Whether a field holds a value: text typed (blanks do not count), a box
// ticked or an entry chosen.
bool holdsValue(const PlanScreenValues& shown, PlanField field);

// The boxes to tick when the moment happens to source, with the screen
// showing shown: none unless source holds a value.
QList<PlanField> boxesToTick(TickingScreen screen, PlanField source, TickMoment moment,
                             const PlanScreenValues& shown);

// The parts of the screens that show a stored plan, each after its columns.
enum class StoredPlanPart {
    First2022,      // the first sheet of the 2022 editor
    Second2022,     // its second sheet
    FirstPage2024,  // the first page of the 2024/2026 editor, after its blood tests
    SecondPage2024, // its second page, after the guidance sections
};

// A box as a shown stored plan sets it.
struct ShownTick {
    PlanField box;
    bool ticked;
    bool operator==(const ShownTick&) const = default;
};

// The boxes a screen sets after showing the columns of a stored plan, in the
// order it sets them: the box of a line or section the plan fills (a filled
// test value, a stored choice, a stored measure of the section) is ticked;
// the boxes of the blood glucose and HbA1c on the 2024 form follow their
// values (ticked or unticked). plan: the stored plan; shown: what the
// screen shows once the part's columns are shown.
QList<ShownTick> storedPlanTicks(StoredPlanPart part, const StoredPlan& plan, const PlanScreenValues& shown);

// The main disease is one: ticking one of the three boxes unticks the other
// two. The boxes to untick when ticked is ticked (none for another field).
QList<PlanField> diseasesToUntick(PlanField ticked);

} // namespace tesmarin

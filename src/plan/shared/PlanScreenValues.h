#pragma once

#include "plan/model/PlanField.h"

#include <QHash>
#include <QString>

namespace tesmarin {

// What a plan editor shows, field by field: texts of edit fields, memos and
// the edit text of choice lists, ticks of check boxes and list positions of
// choice lists (-1 when nothing is chosen). The screen collects it; the
// record builders turn it into a plan record without a window, and the
// tests write it directly.
class PlanScreenValues {
public:
    // The text as it stands (memos keep their line breaks and blanks).
    QString text(PlanField field) const;
    QString trimmed(PlanField field) const { return text(field).trimmed(); }
    bool filled(PlanField field) const { return !trimmed(field).isEmpty(); }
    bool checked(PlanField field) const;
    // 1 when ticked, else 0: how a check box is stored.
    int flag(PlanField field) const { return checked(field) ? 1 : 0; }
    // The list position, -1 when nothing is chosen.
    int choice(PlanField field) const;
    // The list position + 1, 0 when nothing is chosen: how a list is stored.
    int stored(PlanField field) const { return choice(field) + 1; }

    void setText(PlanField field, const QString& value) { m_texts.insert(key(field), value); }
    void setChecked(PlanField field, bool value) { m_checks.insert(key(field), value); }
    void setChoice(PlanField field, int index) { m_choices.insert(key(field), index); }
    // Adds every value of other (other's win).
    void merge(const PlanScreenValues& other);

private:
    static int key(PlanField field) { return static_cast<int>(field); }
    QHash<int, QString> m_texts;
    QHash<int, bool> m_checks;
    QHash<int, int> m_choices;
};

} // namespace tesmarin

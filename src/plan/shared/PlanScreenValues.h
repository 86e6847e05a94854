#pragma once

#include <QHash>
#include <QString>

namespace tesmarin {

// What the plan editor shows, keyed by the control's object name ("Edit29",
// "CheckBox27", "ComboBox8"): texts of edit fields, memos and the edit text
// of choice lists, ticks of check boxes and list positions of choice lists
// (-1 when nothing is chosen). The screen collects it; the record builder
// turns it into a plan record without a window.
class PlanScreenValues {
public:
    // The text as it stands (memos keep their line breaks and blanks).
    QString text(const char* name) const;
    QString trimmed(const char* name) const { return text(name).trimmed(); }
    bool filled(const char* name) const { return !trimmed(name).isEmpty(); }
    bool checked(const char* name) const;
    // 1 when ticked, else 0: how a check box is stored.
    int flag(const char* name) const { return checked(name) ? 1 : 0; }
    // The list position, -1 when nothing is chosen.
    int choice(const char* name) const;
    // The list position + 1, 0 when nothing is chosen: how a list is stored.
    int stored(const char* name) const { return choice(name) + 1; }

    void setText(const QString& name, const QString& value) { m_texts.insert(name, value); }
    void setChecked(const QString& name, bool value) { m_checks.insert(name, value); }
    void setChoice(const QString& name, int index) { m_choices.insert(name, index); }

private:
    QHash<QString, QString> m_texts;
    QHash<QString, bool> m_checks;
    QHash<QString, int> m_choices;
};

} // namespace tesmarin

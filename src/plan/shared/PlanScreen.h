#pragma once

// What every plan editor screen shares (the 2022 sheets TfrmPlan and
// TfrmPlan2, the 2024/2026 editor PlanEditor): its controls by name, the
// factories that create and register them, the automatic ticks, showing a
// record's columns through the column tables, leaving a control and the
// keys of the screen.

#include "db/ClinicRecords.h"
#include "plan/shared/PlanColumns.h"
#include "plan/shared/PlanScreenValues.h"

#include <QDialog>
#include <QHash>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tesmarin {

class ClinicStores;

// How a record's stored ticks reach the check boxes.
enum class StoredTicks {
    Exactly, // a box shows its column: ticked for 1, unticked otherwise
    AddOnly, // a stored 1 ticks the box; a 0 leaves it as the rules set it
};

// How the lists a user can type into take what is typed.
enum class TypedListText {
    QtDefault, // completion from the entries; Enter adds the text as an entry
    TextOnly,  // no completion, never added as an entry, typed in Japanese
};

// The controls of the patient panel, created in the order Tab follows.
struct PatientControls {
    QLineEdit* chartNumber; // Edit1, read-only
    QLineEdit* name;        // Edit2
    QComboBox* sex;         // ComboBox1
    QComboBox* era;         // ComboBox2
    QLineEdit* year;        // Edit3
    QLineEdit* month;       // Edit4
    QLineEdit* day;         // Edit5
    QLabel* age;            // Label6
};

// A field whose value ticks a box: when the field is left filled, or when
// a stored plan shows it filled.
struct FieldTick {
    const char* field;
    const char* box;
};

class PlanScreen : public QDialog {
    Q_OBJECT
public:
    // The control of a name (nullptr when there is none).
    QWidget* control(const QString& name) const { return m_controls.value(name); }
    // What the screen shows, as the record builders read it.
    PlanScreenValues screenValues() const;

protected:
    PlanScreen(ClinicStores& access, QWidget* parent, TypedListText typedLists = TypedListText::QtDefault);

    // Control factories: each registers the control under its name.
    QLineEdit* makeEdit(const char* name, int width, bool numeric, int maxLength = 0);
    QCheckBox* makeCheck(const char* name, const QString& caption);
    QComboBox* makeCombo(const char* name, const QStringList& items, bool editable, int width);
    QPlainTextEdit* makeMemo(const char* name);
    QPushButton* makeButton(const char* name, const QString& caption);
    QLabel* makeLabel(const char* name, const QString& caption);
    void registerControl(QWidget* widget, const char* name);

    QLineEdit* edit(const char* name) const;
    QCheckBox* check(const char* name) const;
    QComboBox* combo(const char* name) const;
    QPlainTextEdit* memo(const char* name) const;
    QLabel* label(const char* name) const;

    // The controls of the patient panel; each editor places them itself.
    PatientControls makePatientControls(int nameWidth, bool numericChartNumber);
    // Reads the patient of the chart number into mclPatient and shows the
    // particulars in the patient panel (not the chart number); false, with
    // nothing shown, when the patient cannot be read.
    bool showPatient(const QString& patientNo);

    // Empties every field, unticks every box, chooses nothing in any list;
    // the age label shows no age and the patient is forgotten.
    void clearControls();
    void tick(const char* name);
    void tickWhenFilled(const char* field, const char* box);
    // Every box of the list whose field is filled.
    void tickFilled(std::span<const FieldTick> ticks);
    // Leaving the field name: its box of the list ticked when it is filled;
    // false when the list does not hold the field.
    bool tickOnLeave(std::span<const FieldTick> ticks, const QString& name);
    // The stored list position (1-based, 0 none) shown in a list.
    void chooseStored(const char* name, int stored);
    // Shows the columns of a section of the record in its controls.
    void showColumns(PlanSection section, const TTESMARIN& record, StoredTicks ticks);

    // The number fields of the screen, by the names a refusal gives them.
    void nameNumberFields(std::span<const NumberField> fields);
    // Before what is typed is saved: true when every named number field that
    // is shown is empty or holds a number; otherwise a warning names the
    // first field that does not, the cursor goes into it and false returns.
    bool numberFieldsHoldNumbers();
    // Before a plan with a blood-draw date (month Edit17, day Edit18) is
    // saved: true when the date is empty or real in the year of saving;
    // otherwise a warning names it, the cursor goes into the wrong field and
    // false returns.
    bool bloodDrawDateIsReal();
    // Brings a control into view before the cursor goes into it (a screen
    // of several pages shows the page that holds it).
    virtual void revealControl(QWidget* /*control*/) {}

    // Called when focus leaves a control (not for message boxes and popups).
    virtual void onLeave(const QString& name) = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    ClinicStores& m_access;
    QHash<QString, QWidget*> m_controls;
    PatientRecord mclPatient;

private:
    TypedListText m_typedLists;
    QList<NumberField> m_numberFields;
};

} // namespace tesmarin

#pragma once

// What every plan editor screen shares (the 2022 sheets Plan2022Editor and
// Plan2022SecondSheet, the 2024/2026 editor PlanEditor): its controls by name, the
// factories that create and register them, the automatic ticks, showing a
// record's columns through the column tables, leaving a control and the
// keys of the screen.

#include "db/ClinicRecords.h"
#include "plan/model/PlanTicks.h"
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
    QLineEdit* chartNumber; // ChartNumber, read-only
    QLineEdit* name;        // PatientName
    QComboBox* sex;         // Sex
    QComboBox* era;         // BirthEra
    QLineEdit* year;        // BirthYear
    QLineEdit* month;       // BirthMonth
    QLineEdit* day;         // BirthDay
    QLabel* age;            // lblAge
};

class PlanScreen : public QDialog {
    Q_OBJECT
public:
    // The control of a field (nullptr when the screen does not show it).
    QWidget* field(PlanField field) const;
    // A button or label by its name (nullptr when there is none).
    QWidget* control(const QString& name) const { return m_controls.value(name); }
    // What the screen holds, as the record builders read it: what its
    // controls show and the values it carries without a control.
    PlanScreenValues screenValues() const;
    // What the control of one field shows.
    PlanScreenValues valuesOf(PlanField field) const;

protected:
    PlanScreen(ClinicStores& access, QWidget* parent, TypedListText typedLists = TypedListText::QtDefault);

    // Control factories: each binds the control to its field, once.
    QLineEdit* makeEdit(PlanField field, int width, bool numeric, int maxLength = 0);
    QCheckBox* makeCheck(PlanField field, const QString& caption);
    QComboBox* makeCombo(PlanField field, const QStringList& items, bool editable, int width);
    QPlainTextEdit* makeMemo(PlanField field);
    // Buttons and labels hold no field: they are found by name.
    QPushButton* makeButton(const char* name, const QString& caption);
    QLabel* makeLabel(const char* name, const QString& caption);
    void registerControl(QWidget* widget, const char* name);
    void bindField(QWidget* widget, PlanField field);

    QLineEdit* edit(PlanField field) const;
    QCheckBox* check(PlanField field) const;
    QComboBox* combo(PlanField field) const;
    QPlainTextEdit* memo(PlanField field) const;
    QLabel* label(const char* name) const;

    // The controls of the patient panel; each editor places them itself.
    PatientControls makePatientControls(int nameWidth, bool numericChartNumber);
    // Reads the patient of the chart number into m_patient and shows the
    // particulars in the patient panel (not the chart number); false, with
    // nothing shown, when the patient cannot be read.
    bool showPatient(const QString& patientNo);

    // Empties every field, unticks every box, chooses nothing in any list,
    // forgets the carried values; the age label shows no age and the patient
    // is forgotten.
    void clearControls();
    // A value the screen holds without a control of its own (the chart
    // number and the creation date as stored, the age typed in the age
    // dialog, the columns of the older forms a screen does not show): set
    // when a plan is shown, saved with it unchanged.
    QString carriedText(PlanField field) const { return m_carried.text(field); }
    void carryText(PlanField field, const QString& text) { m_carried.setText(field, text); }
    // Empties a field, shown or carried.
    void clearField(PlanField field);
    void tick(PlanField box);
    // Follows the automatic ticks of the screen's rules (PlanTicks): what
    // is typed, chosen and ticked ticks boxes at once; leaving a field ticks
    // through tickOnLeave.
    void followTickRules(TickingScreen screen);
    // The boxes the rules tick when the moment happens to source.
    void tickBoxes(PlanField source, TickMoment moment);
    void tickOnLeave(PlanField left) { tickBoxes(left, TickMoment::Leaving); }
    // A part of a stored plan shown: sets the boxes its values tick
    // (storedPlanTicks).
    void showStoredPlanTicks(StoredPlanPart part, const StoredPlan& plan);
    // The stored list position (1-based, 0 none) shown in a list.
    void chooseStored(PlanField list, int stored);
    // Shows the columns of a section of the record in its controls; a
    // column whose field has no control on the screen is carried.
    void showColumns(PlanSection section, const StoredPlan& record, StoredTicks ticks);

    // The number fields of the screen, by the names a refusal gives them.
    void nameNumberFields(std::span<const NumberField> fields);
    // Before what is typed is saved: true when every named number field that
    // is shown is empty or holds a number; otherwise a warning names the
    // first field that does not, the cursor goes into it and false returns.
    bool numberFieldsHoldNumbers();
    // Before a plan with a blood-draw date (month BloodDrawMonth, day BloodDrawDay) is
    // saved: true when the date is empty or real in the year of saving;
    // otherwise a warning names it, the cursor goes into the wrong field and
    // false returns.
    bool bloodDrawDateIsReal();
    // Brings a control into view before the cursor goes into it (a screen
    // of several pages shows the page that holds it).
    virtual void revealControl(QWidget* /*control*/) {}

    // Called when focus leaves a control (not for message boxes and popups).
    virtual void onLeave(PlanField field) = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    ClinicStores& m_access;
    QHash<QString, QWidget*> m_controls;
    QHash<int, QWidget*> m_fields;
    QHash<QWidget*, PlanField> m_fieldOf;
    PatientRecord m_patient;

private:
    void carryColumn(const FieldColumn& column, const PlanScreenValues& values, StoredTicks ticks);

    PlanScreenValues m_carried;
    TypedListText m_typedLists;
    TickingScreen m_tickingScreen = TickingScreen::Editor2024;
    QList<NumberField> m_numberFields;
};

} // namespace tesmarin

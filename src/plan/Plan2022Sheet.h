#pragma once

// What the two sheets of the 2022 plan editor share: the controls by name,
// the values they show and the patient panel.

#include "db/ClinicRecords.h"
#include "plan/PlanScreenValues.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tesmarin {

class TFBDataAccess;

class Plan2022Sheet : public QDialog {
public:
    Plan2022Sheet(TFBDataAccess& access, QWidget* parent);

    // The control of a name (nullptr when there is none).
    QWidget* control(const QString& name) const { return m_controls.value(name); }
    // What the sheet shows, as the record builder reads it.
    PlanScreenValues screenValues() const;

protected:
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

    // The patient panel: Edit1 chart number, Edit2 name, ComboBox1 sex,
    // ComboBox2 era, Edit3-Edit5 birth date, Label6 age.
    QHBoxLayout* buildPatientPanel();
    // Fills the panel from the patient table; false when the patient cannot
    // be read.
    bool fillPatientPanel(const QString& patientNo);

    // Empties every field, untick every box, chooses nothing in any list.
    void clearControls();
    void tick(const char* name);
    void tickWhenFilled(const char* field, const char* box);
    // The stored list position (1-based, 0 none) shown in a list.
    void chooseStored(const char* name, int stored);

    // Called when focus leaves a control (not for message boxes and popups).
    virtual void onLeave(const QString& name) = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    TFBDataAccess& m_access;
    QHash<QString, QWidget*> m_controls;
    TPatient mclPatient;
};

} // namespace tesmarin

#pragma once

// A fresh installed program folder with the clinic store open, patients and
// plans written straight into it, and helpers to drive the plan screens.

#include "DbTestSupport.h"
#include "db/ClinicStores.h"
#include "plan/model/PlanField.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QString>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace tesmarin {
// A field in a test's message: its name.
inline std::ostream& operator<<(std::ostream& out, PlanField field) {
    return out << planFieldName(field).toStdString();
}
} // namespace tesmarin

namespace tesmarin::test {

class PlanDatabase {
public:
    PlanDatabase();

    // A patient row; birthday "yyyymmdd".
    void addPatient(const QString& no, const QString& name, int sex, const QString& birthday, int syubyo = 0);
    std::optional<PatientRecord> patient(const QString& no);
    // The stored plan of (no, kdate), if any.
    std::optional<StoredPlan> plan(const QString& no, const QString& kdate);
    // Every plan of the patient, oldest date first.
    StoredPlanList plans(const QString& no);
    // Stores a plan as the editors would (one unit).
    void storePlan(const StoredPlan& plan);
    void addDoctor(int code, const QString& name, int kind);
    DoctorRecords doctors();
    Phrase2024Records phrases2024(int kind);

    // Settings of the program folder.
    void set(const settings::SettingKey& key, const QString& value);
    QString setting(const settings::SettingKey& key);

    // Runs a statement on the clinic connection; fails the test when it fails.
    void exec(const QString& sql);

    InstalledFolder folder;
    Connections dataModule;
    ClinicStores clinic{dataModule};
};

// A plan with the header fields every stored plan has.
StoredPlan basicPlan(const QString& no, const QString& kdate, int count);

// Shows a screen and waits until it is the active window, so that focus
// moves and "leaving a field" happen as with a person at the keyboard.
void showActive(QWidget* screen);

// Types into a field as a person does: clicks it, selects what is there,
// types the text.
void typeInto(QWidget* field, const QString& text);
// Types at the cursor of a field without selecting first.
void typeText(QWidget* field, const QString& text);
// Leaves the focused field with Tab.
void leave(QWidget* field);

// Runs action on the next modal dialog of type T as soon as it shows, while
// the code under test waits in its modal loop. The action must close the
// dialog. A dialog that never shows fails the test after 20 seconds.
void whenModalShows(const std::function<bool(QWidget*)>& matches,
                    const std::function<void(QWidget*)>& action);

template <typename T> void whenModal(std::function<void(T&)> action) {
    whenModalShows([](QWidget* widget) { return dynamic_cast<T*>(widget) != nullptr; },
                   [action](QWidget* widget) { action(*dynamic_cast<T*>(widget)); });
}

// The named child of a screen, failing the test when it is missing.
template <typename T> T* child(const QWidget& screen, const char* name) {
    T* found = screen.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no control " << name;
    return found;
}

// The control of a plan field on a screen, failing the test when it is
// missing.
template <typename T> T* child(const QWidget& screen, PlanField field) {
    T* found = screen.findChild<T*>(planFieldName(field));
    EXPECT_NE(found, nullptr) << "no field " << planFieldName(field).toStdString();
    return found;
}

// Clicks a button with the mouse.
void click(QWidget* button);

} // namespace tesmarin::test

#pragma once

#include "app/screens/MainMenuWindow.h"
#include "db/Connections.h"
#include "platform/FirebirdCheck.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace tesmarin::test {

// A machine described by the test: the running processes and the files that
// exist. Everything else does not exist.
class FakeFirebirdProbe final : public FirebirdProbe {
public:
    QStringList processes;
    QStringList files;

    QStringList processNames() const override { return processes; }
    bool fileExists(const QString& path) const override { return files.contains(path); }
};

// The paths of the first embedded-engine installation the check knows.
QStringList embeddedEnginePaths();

// What the menu asked of the outside world.
struct MenuCalls {
    int quitRequests = 0;
    int reminders = 0;
    QString versionCaptionAtReminder; // btnVersion's caption when the reminder opened
    QStringList startedUpdaters;
    QStringList openedUrls;
    int patientSelections = 0;
    int simulations = 0;
    int detailedSettings = 0;
    int masterBuilds = 0;
    int versionScreens = 0;
    // The access objects handed to the last database screen.
    const void* lastClinic = nullptr;
    const void* lastMaster = nullptr;
    QWidget* lastParent = nullptr;
};

// One main menu on a temporary program folder of its own. The executable
// folder (where the program and its updater are looked up) is a separate
// temporary folder, empty unless the test puts files in it. Every service
// that would reach the desktop or end the test process is recorded instead;
// the Firebird probe starts as a machine with the embedded engine installed.
class MenuHarness {
public:
    MenuHarness();
    ~MenuHarness();

    TempFolder home;
    TempFolder bin;
    RecordingMessenger messages;
    FakeFirebirdProbe probe;
    MenuCalls calls;
    // What "詳細設定" does in the test (for example change settings).
    std::function<void()> onDetailedSettings;
    // Answers of the services.
    bool updaterStarts = true;
    bool urlOpens = true;
    int dpi = 96;

    // Settings of the program folder.
    void set(const settings::SettingKey& key, const QString& value);
    QString get(const settings::SettingKey& key) const;
    // Makes the program folder an installed one (databases, settings, Log).
    void install();

    std::unique_ptr<MainMenuWindow> makeForm();

    // Shows the form and processes events until its onShown has run and
    // what it queued (closing the form) has been handled. False when
    // onShown never ran.
    static bool showAndSettle(MainMenuWindow& form);

    // Paths in the program folder and in the executable folder.
    QString homeFile(const QString& name) const { return home.filePath(name); }
    QString binFile(const QString& name) const { return bin.filePath(name); }

private:
    ScopedProgramFolder m_scope;
    QString m_previousExecutableFolder;
    Connections m_dataModule;
};

// Copies a built program (keeping it executable); aborts the test on failure.
void copyProgram(const QString& from, const QString& to);

// A widget of the form by object name; nullptr when there is none.
QWidget* control(const QWidget& form, const QString& name);

} // namespace tesmarin::test

/*
 * Builds a main menu window for tests on temporary folders, with each screen and outside service
 * replaced by a lambda that counts or records the request in calls and answers from the harness's
 * public fields. The constructor points the program folder at home through m_scope and the
 * executable folder at bin, and the destructor restores the executable folder it replaced. The
 * lambdas capture this and read urlOpens, updaterStarts, dpi and onDetailedSettings only when
 * called, so a test may change them after makeForm, but a form must not outlive its harness.
 */
#include "MenuHarness.h"

#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "db/Installation.h"
#include "db/SharedAccess.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace tesmarin::test {

QStringList embeddedEnginePaths() {
    // Takes the paths of the first known installation; the list must not be empty.
    return firebirdEngineInstallations().first().requiredPaths;
}

MenuHarness::MenuHarness()
    : m_scope(home.path()), m_previousExecutableFolder(ProgramFolder::executableFolder()) {
    ProgramFolder::setExecutableFolder(bin.path());
    probe.files = embeddedEnginePaths();
}

MenuHarness::~MenuHarness() {
    // Puts back the executable folder seen at construction, so the next test starts from the same
    // place.
    ProgramFolder::setExecutableFolder(m_previousExecutableFolder);
}

void MenuHarness::set(const settings::SettingKey& key, const QString& value) {
    settings::writeText(key, value);
}

QString MenuHarness::get(const settings::SettingKey& key) const {
    return test::storedSetting(key);
}

void MenuHarness::install() {
    const InstallationReport report = installProgramFolder();
    // A failed ASSERT here returns only from install; the calling test carries on unless it checks
    // for a fatal failure itself.
    ASSERT_TRUE(report.ok()) << report.error.toStdString();
}

std::unique_ptr<MainMenuWindow> MenuHarness::makeForm() {
    // Shared by the four database screens: keeps the parent and the addresses of both access
    // objects, so a test can check which connections the last screen got.
    auto remember = [this](QWidget* parent, SharedAccess& access) {
        calls.lastParent = parent;
        calls.lastClinic = access.clinic();
        calls.lastMaster = access.master();
    };
    MainMenuScreens screens;
    screens.patientSelection = [this, remember](QWidget* parent, SharedAccess& access) {
        ++calls.patientSelections;
        remember(parent, access);
    };
    screens.simulation = [this, remember](QWidget* parent, SharedAccess& access) {
        ++calls.simulations;
        remember(parent, access);
    };
    screens.masterBuild = [this, remember](QWidget* parent, SharedAccess& access) {
        ++calls.masterBuilds;
        remember(parent, access);
    };
    screens.version = [this, remember](QWidget* parent, SharedAccess& access) {
        ++calls.versionScreens;
        remember(parent, access);
    };
    // Detailed settings gets no access object, so only the parent is kept before the test's own
    // action runs.
    screens.detailedSettings = [this](QWidget* parent) {
        ++calls.detailedSettings;
        calls.lastParent = parent;
        if (onDetailedSettings)
            onDetailedSettings();
    };

    MainMenuServices services;
    services.firebirdProbe = &probe;
    services.openUrl = [this](const QString& url) {
        calls.openedUrls.append(url);
        return urlOpens;
    };
    services.startUpdater = [this](const QString& executable) {
        calls.startedUpdaters.append(executable);
        return updaterStarts;
    };
    services.showReminder = [this](QWidget* menu) {
        ++calls.reminders;
        // The caption is read when the reminder opens, not later; with no menu widget nothing is
        // recorded.
        if (QWidget* button = menu != nullptr ? control(*menu, QStringLiteral("btnVersion")) : nullptr)
            calls.versionCaptionAtReminder = button->property("text").toString();
    };
    services.requestQuit = [this] { ++calls.quitRequests; };
    services.screenDpi = [this] { return dpi; };
    // Every form made by this harness uses the same m_dataModule.
    return std::make_unique<MainMenuWindow>(m_dataModule, std::move(screens), std::move(services));
}

bool MenuHarness::showAndSettle(MainMenuWindow& form) {
    form.show();
    // runUpdater sets the log paths first thing, so they tell that onShown
    // (which runs in one piece from a queued call) has run.
    const bool ran = QTest::qWaitFor([&form] { return !form.logPaths().system.isEmpty(); }, 60000);
    // After onShown, posted events are delivered and then processed, so whatever onShown queued
    // (such as closing the form) has happened before the result is returned.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return ran;
}

void copyProgram(const QString& from, const QString& to) {
    // QFile::copy does not overwrite an existing file, so any old target is removed first.
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString() << " -> " << to.toStdString();
    // The source's permissions are copied over so the executable bits survive the copy.
    QFile(to).setPermissions(QFile(from).permissions());
}

QWidget* control(const QWidget& form, const QString& name) {
    // findChild searches every descendant, not only direct children.
    return form.findChild<QWidget*>(name);
}

} // namespace tesmarin::test

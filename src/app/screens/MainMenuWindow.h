#pragma once

#include "app/MainMenuLogic.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QListWidget;

namespace tesmarin {

class FirebirdProbe;
class SharedAccess;
class Connections;

// The screens that the menu buttons open. Each is set by the part of the
// program that provides the screen; an unset entry opens nothing.
struct MainMenuScreens {
    std::function<void(QWidget* parent, SharedAccess& access)> patientSelection; // Button3
    std::function<void(QWidget* parent, SharedAccess& access)> simulation;       // Button4
    std::function<void(QWidget* parent)> detailedSettings;                       // Button5
    std::function<void(QWidget* parent, SharedAccess& access)> masterBuild;      // Button6
    std::function<void(QWidget* parent, SharedAccess& access)> version;          // Button9
};

// Services of the outside world that tests replace.
struct MainMenuServices {
    const FirebirdProbe* firebirdProbe = nullptr;                // nullptr: the system's
    std::function<bool(const QString& url)> openUrl;             // default: the desktop's browser
    std::function<bool(const QString& executable)> startUpdater; // default: a detached process
    std::function<void(QWidget* parent)> showReminder;           // default: the "警告" dialog
    std::function<void()> requestQuit;                           // default: quit the application
    std::function<int()> screenDpi;                              // default: currentScreenDpi
};

// The main menu "生活習慣病　療養計画書（様式９）作成".
class MainMenuWindow : public QWidget {
    Q_OBJECT
public:
    MainMenuWindow(Connections& dataModule, MainMenuScreens screens = {}, MainMenuServices services = {},
                   QWidget* parent = nullptr);
    ~MainMenuWindow() override;

    void applyWindowSettings();
    void prepare();
    // The revision label ("2026年版") from the form revision in the settings.
    void refreshRevisionLabel();
    void onShown();
    bool firebirdReady(QString& version);
    void runUpdater();
    // The database set-up before every database screen; false (after an
    // error box) when a database cannot be used.
    bool setUpDatabases();
    void openAddress(const QString& address);
    void releaseSharedDatabases();

    // Button handlers.
    void masterUpdateClick();     // master update
    void faqClick();              // よくある質問
    void patientSelectionClick(); // 生活習慣病　療養計画書作成
    void simulationClick();       // 置換えシミュレーション
    void detailedSettingsClick(); // 詳細設定
    void masterBuildClick();      // マスター作成
    void dpiClick();              // DPI
    void versionClick();          // システムVer.
    void siblingProductClick();   // sibling product

    SharedAccess& sharedAccess() { return *m_shared; }
    const LogPaths& logPaths() const { return m_logPaths; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void openDatabaseScreen(const std::function<void(QWidget*, SharedAccess&)>& screen);
    void applyMasterUpdateOutcome(MasterUpdateOutcome outcome);
    UpdaterServices updaterServices();

    Connections& m_dataModule;
    std::unique_ptr<SharedAccess> m_shared;
    MainMenuScreens m_screens;
    MainMenuServices m_services;
    LogPaths m_logPaths;
    bool m_shown = false;

    QLabel* m_revisionLabel = nullptr;
    QLabel* m_updateNotice = nullptr;
    QLabel* m_programPicture = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_masterUpdateButton = nullptr;
    QPushButton* m_faqButton = nullptr;
    QPushButton* m_patientSelectionButton = nullptr;
    QPushButton* m_simulationButton = nullptr;
    QPushButton* m_detailedSettingsButton = nullptr;
    QPushButton* m_masterBuildButton = nullptr;
    QPushButton* m_dpiButton = nullptr;
    QPushButton* m_versionButton = nullptr;
    QPushButton* m_siblingProductButton = nullptr;
    QListWidget* m_listView1 = nullptr;
};

// The FAQ page and the sibling product's page (PARAM/FAQURL,
// PARAM/QORVEXURL, with defaults).
QString faqAddress();
QString siblingProductAddress();

} // namespace tesmarin

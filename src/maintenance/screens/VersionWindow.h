#pragma once

#include "master/MasterUpdate.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace tesmarin {

class SharedAccess;
class ClinicStores;
class MasterStore;

// What "マスター更新" of the version screen does besides the checks; tests
// replace them. An empty quit ends the application.
struct VersionScreenServices {
    ButtonUpdateServices update;
    std::function<void()> quit;
};

// "バージョン情報": the versions of the program, the master, the updater and
// the restore program, the installation folder, and in the "ボタン更新"
// mode the button that starts the updater; for programs installed by the
// package, the note that program updates come with the package instead.
class VersionWindow : public QDialog {
    Q_OBJECT
public:
    VersionWindow(MasterStore* master, ClinicStores* clinic, VersionScreenServices services = {},
                  QWidget* parent = nullptr);

    static void run(QWidget* parent, SharedAccess& access);

    // Fills the lines and shows or hides "マスター更新".
    void onShown();
    // "マスター更新": starts the updater and ends the program, unless a check
    // stops it.
    void startMasterUpdate();

private:
    MasterStore* m_master;
    ClinicStores* m_clinic;
    VersionScreenServices m_services;
    QLabel* m_system = nullptr;
    QLabel* m_masterVersion = nullptr;
    QLabel* m_updater = nullptr;
    QLabel* m_restore = nullptr;
    QLabel* m_installFolder = nullptr;
    QLabel* m_updateNote = nullptr;
    QPushButton* m_masterUpdate = nullptr;
};

} // namespace tesmarin

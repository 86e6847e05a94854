/*
 * Runs the back-up and restore screen as a modal dialog. It shows the back-up folder, an optional
 * second folder and the keeping rule read from the settings, and it writes a folder choice to the
 * settings as soon as that choice is made. A back-up runs on a long-work runner with a cancellable
 * progress panel, and old back-ups are pruned when it succeeds. A restore hands over to the
 * restore flow using the screen's services.
 */
#include "maintenance/screens/BackupWindow.h"

#include "core/AppSettings.h"
#include "core/Messenger.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "maintenance/BackUp.h"
#include "maintenance/BackupRotation.h"
#include "maintenance/RestoreHandOver.h"
#include "maintenance/screens/RestoreListDialog.h"
#include "ui/FileDialog.h"
#include "ui/LongWorkRunner.h"
#include "ui/ScreenHelpers.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tesmarin {

namespace {} // namespace

BackupWindow::BackupWindow(BackupScreenServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("BackupWindow"));
    setWindowTitle(QStringLiteral("データ保守(バックアップと復元)"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    // The folder boxes are read-only; they change only through the choose and clear buttons.
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("edtBackupFolder"));
    m_folder->setReadOnly(true);
    m_folder->setMinimumWidth(360);
    auto* chooseFolder = namedButton(QStringLiteral("バックアップ先指定"), "btnBackupFolder", this);
    m_secondFolder = new QLineEdit(this);
    m_secondFolder->setObjectName(QStringLiteral("edtSecondBackupFolder"));
    m_secondFolder->setReadOnly(true);
    m_secondFolder->setPlaceholderText(QStringLiteral("指定なし"));
    auto* chooseSecond = namedButton(QStringLiteral("2か所目指定"), "btnSecondBackupFolder", this);
    auto* clearSecond = namedButton(QStringLiteral("解除"), "btnClearSecondBackupFolder", this);
    m_rule = new QLabel(this);
    m_rule->setObjectName(QStringLiteral("lblKeepingRule"));
    m_rule->setWordWrap(true);
    auto* backup = namedButton(QStringLiteral("バックアップ"), "btnBackup", this);
    auto* restore = namedButton(QStringLiteral("データ復元"), "btnRestore", this);
    auto* close = namedButton(QStringLiteral("閉じる"), "btnClose", this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("バックアップ先"), this), 0, 0, 1, 3);
    layout->addWidget(m_folder, 1, 0);
    layout->addWidget(chooseFolder, 1, 1, 1, 2);
    layout->addWidget(
        new QLabel(QStringLiteral("2か所目のバックアップ先（外付けディスク・ネットワークの共有フォルダ）"),
                   this),
        2, 0, 1, 3);
    layout->addWidget(m_secondFolder, 3, 0);
    layout->addWidget(chooseSecond, 3, 1);
    layout->addWidget(clearSecond, 3, 2);
    layout->addWidget(new QLabel(QStringLiteral("保存ルール"), this), 4, 0, 1, 3);
    layout->addWidget(m_rule, 5, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(backup);
    buttons->addWidget(restore);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons, 6, 0, 1, 3);

    connect(backup, &QPushButton::clicked, this, [this] { backUpNow(); });
    connect(chooseFolder, &QPushButton::clicked, this, [this] { chooseBackupFolder(); });
    connect(chooseSecond, &QPushButton::clicked, this, [this] { chooseSecondBackupFolder(); });
    connect(clearSecond, &QPushButton::clicked, this, [this] { clearSecondBackupFolder(); });
    connect(restore, &QPushButton::clicked, this, [this] { restoreBackup(); });
    connect(close, &QPushButton::clicked, this, [this] { QDialog::close(); });

    // On showing: the configured folder, and the default folder made ready.
    m_folder->setText(settings::readText(settings::param::backupFolder));
    m_secondFolder->setText(settings::readText(settings::param::secondBackupFolder));
    // The keeping rule text is read once here and is not refreshed while the screen is open.
    m_rule->setText(
        keepingRuleText(backupKeepingRule()) +
        QStringLiteral(
            "\n（user.ini の [PARAM] BACKUPDAYS・BACKUPMONTHS・BACKUPSAFETYDAYS で変えられます）"));
    // The default back-up folder is created each time the screen is built, whatever folder is
    // configured.
    ProgramFolder::makePrivateFolder(defaultBackupFolder());
}

// Blocks until the dialog closes; the dialog lives on the stack for that call only.
void BackupWindow::run(QWidget* parent, BackupScreenServices services) {
    BackupWindow dialog(std::move(services), parent);
    dialog.exec();
}

QString BackupWindow::folderText() const {
    return m_folder->text();
}

void BackupWindow::backUpNow() {
    // The copies go beside the window (the database copy opens connections
    // of its own on the worker); the panel counts the megabytes of the
    // database copied, and "キャンセル" stops the copy with nothing of this
    // back-up left and the database out of backup mode.
    LongWorkRunner runner(this, {QStringLiteral("バックアップ"), QStringLiteral("MB")});
    // The work itself does not use its WorkControl argument.
    const BackupReport report = runner.run([](WorkControl&) {
        return runBackup(QStringLiteral("[データ保守]バックアップボタン押下前"), kUserBackup);
    });
    // A cancelled back-up gets its own message and no pruning.
    if (report.cancelled) {
        messenger().show(QStringLiteral("情報"), backupStoppedMessage(), MessageIcon::Information);
        return;
    }
    // Pruning runs only when the back-up succeeded. A back-up that is ok but incomplete is still
    // followed by pruning, though its message is a warning.
    if (report.ok)
        pruneBackups();
    // Example: an ok back-up with nothing incomplete shows an information message, while an ok but
    // incomplete back-up, or one that is not ok, shows its outcome as a warning.
    const bool clean = report.ok && !report.incomplete();
    messenger().show(clean ? QStringLiteral("情報") : QStringLiteral("警告"), backupOutcomeMessage(report),
                     clean ? MessageIcon::Information : MessageIcon::Warning);
}

QString BackupWindow::secondFolderText() const {
    return m_secondFolder->text();
}

QString BackupWindow::keepingRuleShown() const {
    return m_rule->text();
}

void BackupWindow::chooseSecondBackupFolder() {
    const QString folder = FileDialog::getExistingDirectory(
        this, QStringLiteral("2か所目のバックアップ先フォルダを指定してＯＫをクリックしてください"),
        m_secondFolder->text());
    // An empty result means no folder was chosen: the warning shows, and the box and the setting
    // keep their earlier value.
    if (folder.isEmpty()) {
        messenger().show(QStringLiteral("警告"), QStringLiteral("フォルダが選択されていません"),
                         MessageIcon::Warning);
        return;
    }
    // cleanPath drops any trailing slash and one is added back, so "/mnt/usb/" and "/mnt/usb" both
    // store "/mnt/usb/". The setting is written at once, not on closing.
    m_secondFolder->setText(QDir::cleanPath(folder) + QLatin1Char('/'));
    settings::writeText(settings::param::secondBackupFolder, m_secondFolder->text().trimmed());
}

void BackupWindow::clearSecondBackupFolder() {
    m_secondFolder->clear();
    // Clearing writes an empty value to the setting at once.
    settings::writeText(settings::param::secondBackupFolder, QString());
}

void BackupWindow::chooseBackupFolder() {
    const QString folder = FileDialog::getExistingDirectory(
        this, QStringLiteral("バックアップ先フォルダを指定してＯＫをクリックしてください"), m_folder->text());
    if (folder.isEmpty()) {
        messenger().show(QStringLiteral("警告"), QStringLiteral("フォルダが選択されていません"),
                         MessageIcon::Warning);
        return;
    }
    // The same normalisation as the second folder: the path ends in one slash and is written to
    // the setting immediately.
    m_folder->setText(QDir::cleanPath(folder) + QLatin1Char('/'));
    settings::writeText(settings::param::backupFolder, m_folder->text().trimmed());
}

void BackupWindow::restoreBackup() {
    RestoreHandOverServices services;
    // Only the back-up choice comes from this screen, through the restore list dialog; the other
    // three services are passed through from the caller as given, whether empty or not.
    services.chooseBackup = [this](QString& file) { return RestoreListDialog::run(this, file); };
    services.startRestore = m_services.startRestore;
    services.quit = m_services.quit;
    services.releaseDatabases = m_services.releaseDatabases;
    runRestoreHandOver(services);
}

} // namespace tesmarin

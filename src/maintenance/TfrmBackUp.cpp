/*
 * The data-maintenance dialog. It shows the configured back-up folder and lets the user choose a
 * new one, which is written to the settings at once. It runs a user back-up on a worker through
 * LongWorkRunner and hands data restore over to runRestoreHandOver. DspSet builds the dialog and
 * runs it modally. The injected services are passed through to the restore hand-over, which uses
 * its own default for any member left unset.
 */
#include "maintenance/TfrmBackUp.h"

#include "core/AppSettings.h"
#include "core/Messenger.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "maintenance/BackUp.h"
#include "maintenance/RestoreHandOver.h"
#include "maintenance/TfrmRestore.h"
#include "ui/FileDialog.h"
#include "ui/LongWorkRunner.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tesmarin {

namespace {
QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* widget = new QPushButton(caption, parent);
    widget->setObjectName(QLatin1String(name));
    // With autoDefault off, a focused button does not become the dialog's default button.
    widget->setAutoDefault(false);
    return widget;
}
} // namespace

TfrmBackUp::TfrmBackUp(BackupScreenServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("TfrmBackUp"));
    setWindowTitle(QStringLiteral("データ保守(バックアップと復元)"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("edtBackupFolder"));
    m_folder->setReadOnly(true);
    m_folder->setMinimumWidth(360);
    auto* chooseFolder = button(QStringLiteral("バックアップ先指定"), "btnBackupFolder", this);
    auto* backup = button(QStringLiteral("バックアップ"), "btnBackup", this);
    auto* restore = button(QStringLiteral("データ復元"), "btnRestore", this);
    auto* close = button(QStringLiteral("閉じる"), "btnClose", this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("バックアップ先"), this), 0, 0, 1, 2);
    layout->addWidget(m_folder, 1, 0);
    layout->addWidget(chooseFolder, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(backup);
    buttons->addWidget(restore);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons, 2, 0, 1, 2);

    connect(backup, &QPushButton::clicked, this, [this] { BackupClick(); });
    connect(chooseFolder, &QPushButton::clicked, this, [this] { FolderClick(); });
    connect(restore, &QPushButton::clicked, this, [this] { RestoreClick(); });
    connect(close, &QPushButton::clicked, this, [this] { QDialog::close(); });

    // On showing: the configured folder, and the default folder made ready.
    m_folder->setText(settings::readText(settings::param::BACKUP));
    // The default back-up folder is created each time the dialog is built, before any button is
    // pressed.
    ProgramFolder::makePrivateFolder(defaultBackupFolder());
}

void TfrmBackUp::DspSet(QWidget* parent, BackupScreenServices services) {
    TfrmBackUp dialog(std::move(services), parent);
    dialog.exec();
}

QString TfrmBackUp::folderText() const {
    return m_folder->text();
}

void TfrmBackUp::BackupClick() {
    // The copies go beside the window (the database copy opens connections
    // of its own on the worker); the panel counts the megabytes of the
    // database copied, and "キャンセル" stops the copy with nothing of this
    // back-up left and the database out of backup mode.
    LongWorkRunner runner(this, {QStringLiteral("バックアップ"), QStringLiteral("MB")});
    // The WorkControl argument is not used here; a stop shows up as report.cancelled.
    const BackupReport report = runner.run([](WorkControl&) {
        return runBackup(QStringLiteral("[データ保守]バックアップボタン押下前"), kUserBackup);
    });
    if (report.cancelled) {
        messenger().show(QStringLiteral("情報"), backupStoppedMessage(), MessageIcon::Information);
        return;
    }
    if (report.ok) {
        messenger().show(QStringLiteral("情報"), QStringLiteral("バックアップが完了しました"),
                         MessageIcon::Information);
        // DelBackUp is called only after a back-up that succeeded.
        DelBackUp();
    } else {
        messenger().show(QStringLiteral("警告"), QStringLiteral("バックアップに失敗しました"),
                         MessageIcon::Warning);
    }
}

void TfrmBackUp::FolderClick() {
    const QString folder = FileDialog::getExistingDirectory(
        this, QStringLiteral("バックアップ先フォルダを指定してＯＫをクリックしてください"), m_folder->text());
    // An empty result means the folder dialog was cancelled; the field and the setting stay as
    // they were.
    if (folder.isEmpty()) {
        messenger().show(QStringLiteral("警告"), QStringLiteral("フォルダが選択されていません"),
                         MessageIcon::Warning);
        return;
    }
    // cleanPath removes any trailing slash and one is appended, so the stored text ends in exactly
    // one '/'. For example, "/data/bk/" becomes "/data/bk" and then "/data/bk/".
    m_folder->setText(QDir::cleanPath(folder) + QLatin1Char('/'));
    settings::writeText(settings::param::BACKUP, m_folder->text().trimmed());
}

void TfrmBackUp::RestoreClick() {
    RestoreHandOverServices services;
    // The restore list becomes the chooser, and the other services are copied from this dialog's
    // services. runRestoreHandOver ends the program after the user confirms, whether or not the
    // restore program started.
    services.chooseBackup = [this](QString& file) { return TfrmRestore::DspSet(this, file); };
    services.startRestore = m_services.startRestore;
    services.quit = m_services.quit;
    services.releaseDatabases = m_services.releaseDatabases;
    runRestoreHandOver(services);
}

} // namespace tesmarin

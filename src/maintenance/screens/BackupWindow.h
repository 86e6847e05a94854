#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;

namespace tesmarin {

// What "データ復元" does besides the screens; tests replace them. Empty
// functions take the defaults (start the restore program, end this program,
// let go of the databases before the restore program starts).
struct BackupScreenServices {
    std::function<bool(const QString& backupFile)> startRestore;
    std::function<void()> quit;
    std::function<void()> releaseDatabases;
};

// "データ保守(バックアップと復元)": back-up, the back-up folder, the second
// place every back-up is also copied to, the keeping rule, and restore.
class BackupWindow : public QDialog {
    Q_OBJECT
public:
    explicit BackupWindow(BackupScreenServices services = {}, QWidget* parent = nullptr);

    static void run(QWidget* parent, BackupScreenServices services = {});

    void backUpNow();                // "バックアップ"
    void chooseBackupFolder();       // "バックアップ先指定"
    void restoreBackup();            // "データ復元"
    void chooseSecondBackupFolder(); // "2か所目指定"
    void clearSecondBackupFolder();  // "解除"

    QString folderText() const;
    QString secondFolderText() const;
    QString keepingRuleShown() const;

private:
    BackupScreenServices m_services;
    QLineEdit* m_folder = nullptr;
    QLineEdit* m_secondFolder = nullptr;
    QLabel* m_rule = nullptr;
};

} // namespace tesmarin

#pragma once

#include "maintenance/WorkstationSettings.h"
#include "maintenance/screens/MergeWindow.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace tesmarin {

class Connections;

// "詳細設定": the workstation's settings, and the way to the other
// maintenance screens (back-up, network, chart number, start-up, merge).
class DetailedSettingsWindow : public QDialog {
    Q_OBJECT
public:
    DetailedSettingsWindow(Connections& dataModule, ClinicAccessProvider clinicAccess,
                           QWidget* parent = nullptr);

    static void run(QWidget* parent, Connections& dataModule, ClinicAccessProvider clinicAccess);

    void loadData();
    // "登録": writes every box back and confirms.
    void saveSettings();

    // Buttons that choose a value.
    void chooseClinicDatabaseFolder(); // "データベースの場所"
    void chooseMasterDatabaseFolder(); // "マスターDBの場所"
    void chooseReceiptFolder();        // "レセ電データ保存場所"
    void choosePdfSettings();          // "PDF出力設定"

    // Buttons that open the other screens.
    void openBackup();              // "バックアップ"
    void openNetworkSettings();     // "クライアント設定"
    void openChartNumberSettings(); // "カルテ番号設定"
    void openStartupSettings();     // "起動時設定"
    void onMergeClicked();          // "他端末データの統合"

    // The values the controls hold now.
    DetailedSettings current() const;

    QComboBox& versionBox() { return *m_version; }
    QLineEdit& databaseBox() { return *m_database; }
    QLineEdit& masterBox() { return *m_master; }
    QLineEdit& receiptBox() { return *m_receipt; }
    QLineEdit& pdfBox() { return *m_pdf; }
    QComboBox& dateBox() { return *m_date; }
    QComboBox& printBox() { return *m_print; }
    QButtonGroup& masterUpdateGroup() { return *m_masterUpdate; }

private:
    Connections& m_dataModule;
    ClinicAccessProvider m_clinicAccess;
    QComboBox* m_version = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_master = nullptr;
    QLineEdit* m_receipt = nullptr;
    QLineEdit* m_pdf = nullptr;
    QButtonGroup* m_masterUpdate = nullptr;
    QComboBox* m_date = nullptr;
    QComboBox* m_print = nullptr;
    QLineEdit* m_server = nullptr;
};

} // namespace tesmarin

#pragma once

#include "maintenance/WorkstationSettings.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace tesmarin {

// "ネットワーク設定": where the clinic and master databases are: on this
// workstation without a server, on a server here, or on a server elsewhere.
class NetworkSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit NetworkSettingsDialog(QWidget* parent = nullptr);

    static void run(QWidget* parent);

    void loadData();
    // Checks the boxes in order; false (after the warning, with the focus on
    // the box concerned) when one is wrong. Otherwise saves and returns true.
    bool saveSettings();

    // A click on one of the radio buttons.
    void onHostKindClicked();
    void chooseMasterDatabaseFile(); // "参照" beside "マスター"
    void chooseClinicDatabaseFile(); // "参照" beside "データ"
    void onCloseClicked();           // "閉じる"

    // The values the controls hold now.
    NetworkSettings current() const;

    QRadioButton& embeddedButton() { return *m_embedded; }
    QRadioButton& localButton() { return *m_local; }
    QRadioButton& otherButton() { return *m_other; }
    QLineEdit& addressBox(int part) { return *m_address.at(part); }
    QLineEdit& serverNameBox() { return *m_serverName; }
    QLineEdit& masterBox() { return *m_master; }
    QLineEdit& dataBox() { return *m_data; }

private:
    void setAddressEnabled(bool enabled);

    QRadioButton* m_embedded = nullptr;
    QRadioButton* m_local = nullptr;
    QRadioButton* m_other = nullptr;
    QLabel* m_addressCaption = nullptr;
    QList<QLineEdit*> m_address;
    QLabel* m_serverNameCaption = nullptr;
    QLineEdit* m_serverName = nullptr;
    QLineEdit* m_master = nullptr;
    QLineEdit* m_data = nullptr;
};

} // namespace tesmarin

/*
 * Edits where the master and clinic databases live: three radio buttons choose no server, a server
 * on this computer or one elsewhere; four boxes hold an IP address, a server-name box holds a name
 * that cannot be split into them, and two boxes hold the database paths. The constructor builds
 * the controls and then calls loadData, which copies NetworkSettings::load into them. current
 * gathers the controls back into a NetworkSettings, saveSettings checks and saves that, and "閉じる"
 * closes the dialog only after saving succeeded. A click on a radio button reseeds the address
 * from this computer.
 */
#include "maintenance/screens/NetworkSettingsDialog.h"

#include "core/Messenger.h"
#include "maintenance/screens/MaintenanceWidgets.h"
#include "platform/NetworkInfo.h"
#include "ui/FileDialog.h"
#include "ui/ScreenHelpers.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tesmarin {

namespace {
// Every line edit of this dialog, the hidden login boxes included, is made through this helper.
QLineEdit* box(const QString& name, QWidget* parent) {
    return maintenanceBox(name, parent);
}
} // namespace

NetworkSettingsDialog::NetworkSettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NetworkSettingsDialog"));
    setWindowTitle(QStringLiteral("ネットワーク設定"));
    // Closing from the title bar rejects the dialog without saving anything.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    auto* group = new QGroupBox(QStringLiteral("データベース"), this);
    m_embedded = new QRadioButton(QStringLiteral("このコンピュータのみ(サーバーなし)"), group);
    m_embedded->setObjectName(QStringLiteral("rbEmbedded"));
    m_local = new QRadioButton(QStringLiteral("ローカル(自端末)"), group);
    m_local->setObjectName(QStringLiteral("rbLocal"));
    m_other = new QRadioButton(QStringLiteral("他のコンピュータ"), group);
    m_other->setObjectName(QStringLiteral("rbOther"));
    // Cleared on show: the group must allow no choice at all for a moment.
    auto* choices = new QButtonGroup(this);
    choices->setExclusive(true);
    for (QRadioButton* radio : {m_embedded, m_local, m_other})
        choices->addButton(radio);

    m_addressCaption = new QLabel(QStringLiteral("IPアドレス"), group);
    m_addressCaption->setObjectName(QStringLiteral("lblIpAddress"));
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(m_addressCaption);
    // Four octet boxes of at most three characters, with a "." label only before the second, third
    // and fourth, so the row reads caption, a . b . c . d and then the stretch.
    for (int part = 0; part < 4; ++part) {
        QLineEdit* octet = box(QStringLiteral("edtIp%1").arg(part + 1), group);
        octet->setMaxLength(3);
        octet->setMaximumWidth(44);
        octet->setAlignment(Qt::AlignCenter);
        m_address.append(octet);
        if (part > 0)
            addressRow->addWidget(new QLabel(QStringLiteral("."), group));
        addressRow->addWidget(octet);
    }
    addressRow->addStretch();
    m_serverNameCaption = new QLabel(QStringLiteral("サーバー名"), group);
    m_serverName = box(QStringLiteral("edtServerName"), group);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_serverNameCaption);
    // Stretch 1 lets the name box take the rest of the row.
    nameRow->addWidget(m_serverName, 1);

    m_master = box(QStringLiteral("edtMaster"), group);
    m_data = box(QStringLiteral("edtData"), group);
    m_master->setMinimumWidth(320);
    auto* masterRefer = namedButton(QStringLiteral("参照"), "btnMasterRefer", group);
    auto* dataRefer = namedButton(QStringLiteral("参照"), "btnDataRefer", group);
    auto* locations = new QGridLayout;
    // The caption spans all three columns; each row below is caption, path box and its "参照"
    // button.
    locations->addWidget(new QLabel(QStringLiteral("データベースの場所"), group), 0, 0, 1, 3);
    locations->addWidget(new QLabel(QStringLiteral("マスター"), group), 1, 0);
    locations->addWidget(m_master, 1, 1);
    locations->addWidget(masterRefer, 1, 2);
    locations->addWidget(new QLabel(QStringLiteral("データ"), group), 2, 0);
    locations->addWidget(m_data, 2, 1);
    locations->addWidget(dataRefer, 2, 2);

    // The login of the databases comes from the settings, not from here.
    QLineEdit* user = box(QStringLiteral("edtUserId"), group);
    QLineEdit* password = box(QStringLiteral("edtPassword"), group);
    password->setEchoMode(QLineEdit::Password);
    // Neither box is read by current(), so nothing typed in them is saved.
    user->hide();
    password->hide();

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_embedded);
    groupLayout->addWidget(m_local);
    groupLayout->addWidget(m_other);
    groupLayout->addLayout(addressRow);
    groupLayout->addLayout(nameRow);
    groupLayout->addLayout(locations);

    auto* close = namedButton(QStringLiteral("閉じる"), "btnClose", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // clicked comes only from the user, not from setChecked, so the checked button set by loadData
    // does not reach onHostKindClicked.
    for (QRadioButton* radio : {m_embedded, m_local, m_other})
        connect(radio, &QRadioButton::clicked, this, [this] { onHostKindClicked(); });
    connect(masterRefer, &QPushButton::clicked, this, [this] { chooseMasterDatabaseFile(); });
    connect(dataRefer, &QPushButton::clicked, this, [this] { chooseClinicDatabaseFile(); });
    connect(close, &QPushButton::clicked, this, [this] { onCloseClicked(); });
    // Called after the connections; because setChecked does not emit clicked, the stored address
    // is not replaced by this computer's own on opening.
    loadData();
}

// Modal; the result is not needed because saving happens inside the dialog.
void NetworkSettingsDialog::run(QWidget* parent) {
    NetworkSettingsDialog dialog(parent);
    dialog.exec();
}

void NetworkSettingsDialog::setAddressEnabled(bool enabled) {
    m_addressCaption->setEnabled(enabled);
    for (QLineEdit* octet : m_address)
        octet->setEnabled(enabled);
}

void NetworkSettingsDialog::loadData() {
    const NetworkSettings settings = NetworkSettings::load();
    // Any host that is neither Embedded nor ThisComputer shows as "他のコンピュータ".
    QRadioButton* chosen = settings.host == DatabaseHost::Embedded       ? m_embedded
                           : settings.host == DatabaseHost::ThisComputer ? m_local
                                                                         : m_other;
    chosen->setChecked(true);
    for (int part = 0; part < 4; ++part)
        m_address.at(part)->setText(settings.addressParts.value(part));
    // A host name or an address with a port cannot be split into the four
    // boxes; it is shown, and kept, as it is.
    m_serverName->setText(settings.serverName);
    // With a stored name the name box shows and the octets stay disabled; the octets are editable
    // only for OtherComputer with no name. Example: OtherComputer with name "dbhost" gives a
    // visible name and grey octets; with an empty name the octets are enabled.
    const bool named = !settings.serverName.isEmpty();
    m_serverName->setVisible(named);
    m_serverNameCaption->setVisible(named);
    setAddressEnabled(settings.host == DatabaseHost::OtherComputer && !named);
    m_data->setText(settings.dataPath);
    m_master->setText(settings.masterPath);
}

// The octets are disabled first; for the first two buttons the method stops there, leaving the
// name box disabled but as visible as before.
void NetworkSettingsDialog::onHostKindClicked() {
    setAddressEnabled(false);
    // The name box can be edited only while "他のコンピュータ" is checked.
    m_serverName->setEnabled(m_other->isChecked());
    if (!m_other->isChecked())
        return;
    // A starting point to edit: this computer's own address.
    QString hostName;
    QString address;
    readHostNameAndAddress(hostName, address);
    QString p1;
    QString p2;
    QString p3;
    QString p4;
    // The four parts of this computer's address go into the boxes in order.
    splitIpAddress(address, p1, p2, p3, p4);
    const QString parts[] = {p1, p2, p3, p4};
    for (int part = 0; part < 4; ++part)
        m_address.at(part)->setText(parts[part]);
    // Hiding matters: current() drops a hidden name, so after this click a name loaded earlier is
    // not saved and the octets count instead.
    m_serverName->clear();
    m_serverName->hide();
    m_serverNameCaption->hide();
    setAddressEnabled(true);
}

void NetworkSettingsDialog::chooseMasterDatabaseFile() {
    // Both "参照" buttons use the same helper; only the file names and the prompt differ.
    chooseDatabaseFile(this, m_master, QStringLiteral("MST.FDB"), QStringLiteral("MST.FDB"),
                       QStringLiteral("TMSTまたはTMST.FDBを選択してください"));
}

void NetworkSettingsDialog::chooseClinicDatabaseFile() {
    chooseDatabaseFile(this, m_data, QStringLiteral("TESMARIN.FDB"), QStringLiteral("TESMARIN.FDB"),
                       QStringLiteral("TESMARINまたはTESMARIN.FDBを選択してください"));
}

NetworkSettings NetworkSettingsDialog::current() const {
    NetworkSettings settings;
    // Checked from "他のコンピュータ" down; with no button checked at all the result is Embedded.
    settings.host = m_other->isChecked()   ? DatabaseHost::OtherComputer
                    : m_local->isChecked() ? DatabaseHost::ThisComputer
                                           : DatabaseHost::Embedded;
    for (int part = 0; part < 4; ++part)
        settings.addressParts[part] = m_address.at(part)->text();
    // A hidden name box gives an empty name.
    settings.serverName = m_serverName->isHidden() ? QString() : m_serverName->text();
    settings.masterPath = m_master->text();
    settings.dataPath = m_data->text();
    return settings;
}

bool NetworkSettingsDialog::saveSettings() {
    const NetworkSettings settings = current();
    const NetworkSettings::Problem problem = settings.check();
    if (problem != NetworkSettings::Problem::None) {
        warnUser(networkProblemMessage(problem));
        // MasterLocation and MasterName move the focus to the master box; every other problem
        // moves it to the data box.
        const bool master = problem == NetworkSettings::Problem::MasterLocation ||
                            problem == NetworkSettings::Problem::MasterName;
        (master ? m_master : m_data)->setFocus();
        return false;
    }
    // Reached only when check() found no problem.
    settings.save();
    return true;
}

void NetworkSettingsDialog::onCloseClicked() {
    // On failure the dialog stays open, with the warning shown and the focus on the box concerned.
    if (saveSettings())
        accept();
}

} // namespace tesmarin

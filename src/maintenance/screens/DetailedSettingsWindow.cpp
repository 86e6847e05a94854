/*
 * Builds the workstation's "詳細設定" dialog and acts as the hub to the other maintenance screens. The
 * constructor lays out the controls and ends with loadData, which copies the stored
 * DetailedSettings into them; current() reads the controls back, and saveSettings writes that
 * snapshot. The place buttons only change the text of their boxes, so nothing is stored until
 * "登録". The screen buttons open modal dialogs through their static run methods. After the network
 * dialog the database boxes are reloaded from storage, because that dialog saves those values
 * itself.
 */
#include "maintenance/screens/DetailedSettingsWindow.h"

#include "core/Messenger.h"
#include "core/Settings.h"
#include "maintenance/WorkstationSettings.h"
#include "maintenance/screens/BackupWindow.h"
#include "maintenance/screens/ChartNumberSettingsDialog.h"
#include "maintenance/screens/MaintenanceWidgets.h"
#include "maintenance/screens/NetworkSettingsDialog.h"
#include "maintenance/screens/StartupSettingsDialog.h"
#include "ui/DialogKeys.h"
#include "ui/FileDialog.h"
#include "ui/ScreenHelpers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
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
// Every place box gets the same minimum width of 340 pixels, so the four rows of the places grid
// line up.
QLineEdit* box(const char* name, QWidget* parent) {
    QLineEdit* widget = maintenanceBox(QLatin1String(name), parent);
    widget->setMinimumWidth(340);
    return widget;
}

// The items' order is what gets stored. loadData and current() move only the combo's index, so for
// cmbVersion the stored index 1 means "2024版". Inserting an item in the middle would shift the
// meaning of saved values.
QComboBox* choice(const char* name, const QStringList& items, QWidget* parent) {
    auto* widget = new QComboBox(parent);
    widget->setObjectName(QLatin1String(name));
    widget->addItems(items);
    return widget;
}

// A chosen folder without a trailing separator.
QString withoutTrailingSeparator(QString folder) {
    // Each trailing '/' or '\' is chopped, but at least one character is kept. "D:/data//" becomes
    // "D:/data", "C:\" becomes "C:", and "/" stays "/".
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}
} // namespace

DetailedSettingsWindow::DetailedSettingsWindow(Connections& dataModule, ClinicAccessProvider clinicAccess,
                                               QWidget* parent)
    : QDialog(parent), m_dataModule(dataModule), m_clinicAccess(std::move(clinicAccess)) {
    setObjectName(QStringLiteral("DetailedSettingsWindow"));
    setWindowTitle(QStringLiteral("詳細設定"));
    // A fixed tool window; sizeable with minimise and maximise buttons when
    // the start-up setting asks for it.
    Qt::WindowFlags flags =
        Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
    // Read once, at construction. The same flag also decides below whether the layout fixes the
    // window's size, so changing the start-up setting only affects windows opened later.
    const bool resizable = StartupSettings::load().resizableScreens;
    if (resizable)
        flags = Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint;
    setWindowFlags(flags);

    m_version = choice("cmbVersion",
                       {QStringLiteral("2022版"), QStringLiteral("2024版"), QStringLiteral("2026版")}, this);
    m_database = box("edtDatabase", this);
    m_master = box("edtMaster", this);
    m_receipt = box("edtReceipt", this);
    m_pdf = box("edtPdf", this);
    m_server = box("edtServer", this);
    // Hidden but still part of the layout and the data. loadData, current() and
    // openNetworkSettings all carry its text, so "登録" writes the server value back unchanged.
    m_server->hide();
    m_date = choice("cmbDate", {QStringLiteral("作成日を印刷する"), QStringLiteral("空欄にする")}, this);
    m_print = choice("cmbPrint", {QStringLiteral("直接印刷"), QStringLiteral("プレビュー表示")}, this);

    auto* masterGroup = new QGroupBox(QStringLiteral("マスター更新"), this);
    masterGroup->setObjectName(QStringLiteral("rgMaster"));
    m_masterUpdate = new QButtonGroup(this);
    auto* masterLayout = new QHBoxLayout(masterGroup);
    const char* radioNames[] = {"rbMasterAuto", "rbMasterManual", "rbMasterButton"};
    const QString captions[] = {QStringLiteral("自動更新"), QStringLiteral("手動更新"),
                                QStringLiteral("ボタン更新")};
    // Button ids 0 to 2 are the stored masterUpdate values, in caption order. If no radio is
    // checked, checkedId() gives -1, and current() saves that.
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(captions[i], masterGroup);
        radio->setObjectName(QLatin1String(radioNames[i]));
        m_masterUpdate->addButton(radio, i);
        masterLayout->addWidget(radio);
    }

    auto* chooseDatabase = namedButton(QStringLiteral("データベースの場所"), "btnDatabase", this);
    auto* chooseMaster = namedButton(QStringLiteral("マスターDBの場所"), "btnMaster", this);
    auto* chooseReceipt = namedButton(QStringLiteral("レセ電データ保存場所"), "btnReceipt", this);
    auto* choosePdf = namedButton(QStringLiteral("PDF出力設定"), "btnPdf", this);
    auto* backUp = namedButton(QStringLiteral("バックアップ"), "btnBackUp", this);
    auto* network = namedButton(QStringLiteral("クライアント設定"), "btnNetwork", this);
    auto* karte = namedButton(QStringLiteral("カルテ番号設定"), "btnChartNumber", this);
    auto* startup = namedButton(QStringLiteral("起動時設定"), "btnStartup", this);
    auto* merge = namedButton(QStringLiteral("他端末データの統合"), "btnMerge", this);
    auto* save = namedButton(QStringLiteral("登録"), "btnSave", this);
    auto* close = namedButton(QStringLiteral("閉じる"), "btnClose", this);

    auto* top = new QHBoxLayout;
    top->addWidget(m_version);
    top->addStretch();
    top->addWidget(save);
    top->addWidget(close);

    auto* places = new QGridLayout;
    QPushButton* placeButtons[] = {chooseDatabase, chooseMaster, chooseReceipt, choosePdf};
    QLineEdit* placeBoxes[] = {m_database, m_master, m_receipt, m_pdf};
    // Buttons and boxes are paired by array index, so both arrays must list the places in the same
    // order.
    for (int row = 0; row < 4; ++row) {
        placeButtons[row]->setMinimumWidth(150);
        places->addWidget(placeButtons[row], row, 0);
        places->addWidget(placeBoxes[row], row, 1);
    }

    auto* printing = new QGridLayout;
    printing->addWidget(new QLabel(QStringLiteral("印刷の記入日:"), this), 0, 0);
    printing->addWidget(m_date, 0, 1);
    printing->addWidget(new QLabel(QStringLiteral("印刷設定:"), this), 1, 0);
    printing->addWidget(m_print, 1, 1);
    printing->setColumnStretch(2, 1);

    auto* screens = new QGroupBox(QStringLiteral("データ保守・その他の設定"), this);
    auto* screensLayout = new QGridLayout(screens);
    screensLayout->addWidget(backUp, 0, 0);
    screensLayout->addWidget(network, 0, 1);
    screensLayout->addWidget(karte, 0, 2);
    screensLayout->addWidget(startup, 1, 0);
    screensLayout->addWidget(merge, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(places);
    layout->addWidget(masterGroup);
    layout->addLayout(printing);
    layout->addWidget(screens);
    layout->addWidget(m_server);
    // A non-resizable window is kept at the size its layout asks for.
    if (!resizable)
        layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(save, &QPushButton::clicked, this, [this] { saveSettings(); });
    // Closes without saving; edits not registered with "登録" are dropped.
    connect(close, &QPushButton::clicked, this, [this] { QDialog::close(); });
    connect(chooseDatabase, &QPushButton::clicked, this, [this] { chooseClinicDatabaseFolder(); });
    connect(chooseMaster, &QPushButton::clicked, this, [this] { chooseMasterDatabaseFolder(); });
    connect(chooseReceipt, &QPushButton::clicked, this, [this] { chooseReceiptFolder(); });
    connect(choosePdf, &QPushButton::clicked, this, [this] { choosePdfSettings(); });
    connect(backUp, &QPushButton::clicked, this, [this] { openBackup(); });
    connect(network, &QPushButton::clicked, this, [this] { openNetworkSettings(); });
    connect(karte, &QPushButton::clicked, this, [this] { openChartNumberSettings(); });
    connect(startup, &QPushButton::clicked, this, [this] { openStartupSettings(); });
    connect(merge, &QPushButton::clicked, this, [this] { onMergeClicked(); });
    // Enter presses the focused button, else "登録"; Escape "閉じる".
    useDialogKeys(this, save, close);
    // Runs last, because it writes into controls that must already exist.
    loadData();
}

void DetailedSettingsWindow::run(QWidget* parent, Connections& dataModule,
                                 ClinicAccessProvider clinicAccess) {
    // A stack-allocated modal dialog: exec blocks until the window closes, and the dialog is
    // destroyed on return.
    DetailedSettingsWindow dialog(dataModule, std::move(clinicAccess), parent);
    dialog.exec();
}

void DetailedSettingsWindow::loadData() {
    const DetailedSettings settings = DetailedSettings::load();
    m_version->setCurrentIndex(settings.versionIndex);
    m_database->setText(settings.databaseName);
    m_master->setText(settings.masterName);
    m_receipt->setText(settings.receiptFolder);
    m_pdf->setText(settings.pdfFolder);
    // A stored value outside 0 to 2 has no button, so no radio is checked. Saving afterwards then
    // stores -1.
    if (QAbstractButton* radio = m_masterUpdate->button(settings.masterUpdate))
        radio->setChecked(true);
    m_date->setCurrentIndex(settings.dateIndex);
    m_print->setCurrentIndex(settings.printIndex);
    m_server->setText(settings.server);
}

DetailedSettings DetailedSettingsWindow::current() const {
    DetailedSettings settings;
    settings.versionIndex = m_version->currentIndex();
    settings.databaseName = m_database->text();
    settings.masterName = m_master->text();
    settings.receiptFolder = m_receipt->text();
    settings.pdfFolder = m_pdf->text();
    settings.masterUpdate = m_masterUpdate->checkedId();
    settings.dateIndex = m_date->currentIndex();
    settings.printIndex = m_print->currentIndex();
    settings.server = m_server->text();
    return settings;
}

void DetailedSettingsWindow::saveSettings() {
    // Writes every field, including the hidden server box, then confirms. The confirmation is
    // shown whatever save does.
    current().save();
    messenger().show(QStringLiteral("情報"), QStringLiteral("設定登録しました"), MessageIcon::Information);
}

void DetailedSettingsWindow::chooseClinicDatabaseFolder() {
    // The same name is passed as removed and as required. The dialog starts in the folder of the
    // current path with "TESMARIN.FDB" cut out, and a chosen path is accepted only if it contains
    // "TESMARIN.FDB".
    chooseDatabaseFile(this, m_database, QStringLiteral("TESMARIN.FDB"), QStringLiteral("TESMARIN.FDB"),
                       QStringLiteral("TESMARINまたはTESMARIN.FDBを選択してください"));
}

void DetailedSettingsWindow::chooseMasterDatabaseFolder() {
    // Same pattern as the clinic database, with "TMST.FDB".
    chooseDatabaseFile(this, m_master, QStringLiteral("TMST.FDB"), QStringLiteral("TMST.FDB"),
                       QStringLiteral("TMSTまたはTMST.FDBを選択してください"));
}

void DetailedSettingsWindow::chooseReceiptFolder() {
    // The box is cleared before the dialog opens, so cancelling leaves it empty. The PDF chooser
    // below instead starts from the current text and keeps it on cancel.
    m_receipt->clear();
    const QString folder =
        FileDialog::getExistingDirectory(this, QStringLiteral("レセ電データ保存場所を指定してください"));
    if (!folder.isEmpty())
        m_receipt->setText(withoutTrailingSeparator(folder));
}

void DetailedSettingsWindow::choosePdfSettings() {
    // The current PDF folder is the dialog's starting folder. An empty result, meaning cancel,
    // leaves the box as it was.
    const QString folder = FileDialog::getExistingDirectory(
        this, QStringLiteral("PDF保存先フォルダを指定してＯＫをクリックしてください"), m_pdf->text());
    if (!folder.isEmpty())
        m_pdf->setText(withoutTrailingSeparator(folder));
}

void DetailedSettingsWindow::openBackup() {
    BackupWindow::run(this);
}

void DetailedSettingsWindow::openNetworkSettings() {
    NetworkSettingsDialog::run(this);
    // The network screen writes the database locations itself; the boxes
    // follow, so a later "登録" does not put the old ones back.
    const DetailedSettings saved = DetailedSettings::load();
    // Only the three values that the network screen writes are refreshed; the other boxes keep any
    // unsaved edits.
    m_database->setText(saved.databaseName);
    m_master->setText(saved.masterName);
    m_server->setText(saved.server);
}

void DetailedSettingsWindow::openChartNumberSettings() {
    ChartNumberSettingsDialog::run(this);
}

void DetailedSettingsWindow::openStartupSettings() {
    StartupSettingsDialog::run(this);
}

void DetailedSettingsWindow::onMergeClicked() {
    // The merge screen gets the same connections and clinic provider that this window was given.
    MergeWindow::run(this, m_dataModule, m_clinicAccess);
}

} // namespace tesmarin

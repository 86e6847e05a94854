/*
 * Edits two switches read at start-up. The constructor builds two checkboxes and copies
 * StartupSettings::load into them through loadData; "登録" writes both boxes back with save and then
 * shows a confirmation. Nothing here closes the dialog after saving, so the user can change the
 * boxes and save again.
 */
#include "maintenance/screens/StartupSettingsDialog.h"

#include "core/Messenger.h"
#include "maintenance/WorkstationSettings.h"
#include "maintenance/screens/MaintenanceWidgets.h"
#include "ui/DialogKeys.h"
#include "ui/ScreenHelpers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesmarin {

StartupSettingsDialog::StartupSettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("StartupSettingsDialog"));
    setWindowTitle(QStringLiteral("起動時設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    m_steps = new QCheckBox(QStringLiteral("１日１万歩は表記しない"), this);
    m_steps->setObjectName(QStringLiteral("chkNoDailySteps"));
    m_resizable = new QCheckBox(QStringLiteral("主要な画面の最大化最小化を有効にする"), this);
    m_resizable->setObjectName(QStringLiteral("chkMax"));
    QPushButton* save = namedButton(QStringLiteral("登録"), "btnSave", this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_steps);
    layout->addWidget(m_resizable);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    layout->addLayout(buttons);

    connect(save, &QPushButton::clicked, this, [this] { saveSettings(); });
    // Enter presses the focused button, else "登録".
    useDialogKeys(this, save, nullptr);
    loadData();
}

void StartupSettingsDialog::run(QWidget* parent) {
    StartupSettingsDialog dialog(parent);
    dialog.exec();
}

void StartupSettingsDialog::loadData() {
    const StartupSettings settings = StartupSettings::load();
    m_steps->setChecked(settings.hideTenThousandSteps);
    m_resizable->setChecked(settings.resizableScreens);
}

void StartupSettingsDialog::saveSettings() {
    // A fresh StartupSettings with only the two switches set from the boxes.
    StartupSettings settings;
    settings.hideTenThousandSteps = m_steps->isChecked();
    settings.resizableScreens = m_resizable->isChecked();
    // Saves on every press, even when nothing changed, and confirms each time.
    settings.save();
    messenger().show(QStringLiteral("情報"), QStringLiteral("設定登録しました"), MessageIcon::Information);
}

} // namespace tesmarin

/*
 * Shows the version lines that readVersionScreenLines builds from the master and clinic stores,
 * and offers "マスター更新" when those lines ask for it. The constructor lays out the labels and fills
 * them at once through onShown. startMasterUpdate hands over to runButtonMasterUpdate and, only
 * when the updater actually started, closes the dialog and ends the program through the given quit
 * or QCoreApplication::exit.
 */
#include "maintenance/screens/VersionWindow.h"

#include "core/ProgramFolder.h"
#include "db/SharedAccess.h"
#include "maintenance/VersionInfo.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesmarin {

namespace {
QLabel* makeLine(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Selectable so that a version or the folder path can be copied.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
} // namespace

VersionWindow::VersionWindow(MasterStore* master, ClinicStores* clinic, VersionScreenServices services,
                             QWidget* parent)
    : QDialog(parent), m_master(master), m_clinic(clinic), m_services(std::move(services)) {
    setObjectName(QStringLiteral("frmVersion"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("生活習慣病　療養計画書（様式９）作成"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(15);
    title->setFont(titleFont);
    layout->addWidget(title);
    layout->addSpacing(6);

    m_system = makeLine("lblSystemVersion", this);
    m_masterVersion = makeLine("lblMasterVersion", this);
    m_updater = makeLine("lblUpdaterVersion", this);
    m_restore = makeLine("lblRestoreVersion", this);
    m_installFolder = makeLine("lblInstallFolder", this);
    m_updateNote = makeLine("lblUpdateNote", this);
    m_updateNote->setWordWrap(true);
    for (QLabel* line : {m_system, m_masterVersion, m_updater, m_restore, m_installFolder, m_updateNote})
        layout->addWidget(line);
    layout->addSpacing(10);

    auto* buttons = new QHBoxLayout;
    m_masterUpdate = new QPushButton(QStringLiteral("マスター更新"), this);
    m_masterUpdate->setObjectName(QStringLiteral("btnMasterUpdate"));
    // Not auto-default, so Enter never starts the updater; "OK" is the default button and Enter
    // closes the dialog.
    m_masterUpdate->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    buttons->addWidget(m_masterUpdate);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(m_masterUpdate, &QPushButton::clicked, this, &VersionWindow::startMasterUpdate);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    onShown();
}

void VersionWindow::run(QWidget* parent, SharedAccess& access) {
    // Empty services: update is default-constructed and an empty quit falls back to
    // QCoreApplication::exit.
    VersionWindow dialog(access.master(), access.clinic(), {}, parent);
    dialog.exec();
}

void VersionWindow::onShown() {
    const VersionScreenLines lines = readVersionScreenLines(m_master, m_clinic);
    m_system->setText(lines.system);
    m_masterVersion->setText(lines.master);
    m_updater->setText(lines.updater);
    m_restore->setText(lines.restore);
    m_installFolder->setText(lines.installFolder);
    m_updateNote->setText(lines.updateNote);
    // An empty note is hidden so that it leaves no gap.
    m_updateNote->setVisible(!lines.updateNote.isEmpty());
    m_masterUpdate->setVisible(lines.showMasterUpdate);
}

void VersionWindow::startMasterUpdate() {
    // Programs installed by the package are updated with the package.
    if (ProgramFolder::isPackagedInstallation())
        return;
    // Any outcome other than UpdaterStarted leaves the dialog open; this method shows no message
    // of its own.
    if (runButtonMasterUpdate(m_clinic, m_services.update) != ButtonUpdateOutcome::UpdaterStarted)
        return;
    // The updater replaces the program's files: this program ends.
    accept();
    if (m_services.quit)
        m_services.quit();
    else
        QCoreApplication::exit(0);
}

} // namespace tesmarin

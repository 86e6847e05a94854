/*
 * Builds the main menu with fixed pixel geometry, styles the window from the settings, and runs
 * the database-engine check and the updater exchange once, just after the first show. Each
 * database-backed button sets up the shared database access first and then hands the window and
 * that access to the screen callback given for it. The settings button skips that set-up and
 * refreshes the revision label afterwards. The probe, browser, updater start, reminder, quit and
 * DPI calls go through MainMenuServices, with system defaults where an entry is unset. The window
 * owns the shared access and releases it on close.
 */
#include "app/screens/MainMenuWindow.h"

#include "core/AppSettings.h"
#include "core/Messenger.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "db/SharedAccess.h"
#include "platform/FirebirdCheck.h"
#include "platform/NetworkInfo.h"
#include "platform/ScreenScale.h"
#include "platform/ShellOpen.h"
#include "ui/ErrorReporting.h"
#include "ui/NoticeDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

namespace tesmarin {

namespace {

// Sizes are set in pixels, not points, so captions keep the same size relative to the fixed pixel
// geometry of the controls; the family list is tried in order.
QFont uiFont(int pixelSize) {
    // Segoe UI where the clinic has it; IPAex Gothic (installed with the
    // program) keeps Japanese and Latin text compact everywhere else.
    QFont font;
    font.setFamilies(
        {QStringLiteral("Segoe UI"), QStringLiteral("IPAexGothic"), QStringLiteral("IPAPGothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

// The program's picture: a plan sheet on a clipboard with a green check.
// Shrinks a button's font until its caption fits, so a long version text
// stays readable where the font is wider than the one the layout was made for.
void fitCaption(QPushButton* button, int pixelSize) {
    // Steps down one pixel at a time, stopping at 8 even if the text still overflows. On a
    // 150-wide button there are 140 pixels of room, so a caption 146 wide at 12 px is tried again
    // at 11 px.
    QFont font = uiFont(pixelSize);
    const int room = button->width() - 10;
    // The 10-pixel margin leaves room for the button's frame and padding around the text.
    while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(button->text()) > room)
        font.setPixelSize(font.pixelSize() - 1);
    button->setFont(font);
}

// Draws the picture at any size: the board is a share of the size, while the sheet inset, line
// spacing and check offsets are fixed pixels tuned for 96 by 89.
QPixmap programPicture(const QSize& size) {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // For 96 by 89 the board is about 15.4, 8.9, 65.3 wide and 76.5 high.
    const QRectF board(size.width() * 0.16, size.height() * 0.10, size.width() * 0.68, size.height() * 0.86);
    painter.setPen(QPen(QColor(0x5d, 0x40, 0x37), 2));
    painter.setBrush(QColor(0xa1, 0x88, 0x7f));
    painter.drawRoundedRect(board, 6, 6);
    // The sheet sits 6 pixels inside the board at the sides and bottom, and 10 at the top, where
    // the clip overlaps it.
    const QRectF sheet = board.adjusted(6, 10, -6, -6);
    painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    painter.setPen(QPen(QColor(0x60, 0x7d, 0x8b), 2));
    for (int line = 0; line < 4; ++line) {
        // The four ruled lines start 12 pixels below the sheet top, 11 apart.
        const qreal y = sheet.top() + 12 + line * 11;
        painter.drawLine(QPointF(sheet.left() + 8, y), QPointF(sheet.right() - 8, y));
    }
    painter.setPen(QPen(QColor(0x6d, 0x4c, 0x41), 1));
    painter.setBrush(QColor(0xbd, 0xbd, 0xbd));
    // The clip spans the middle 28% of the width and is 12 pixels high, drawn after the sheet so
    // it lies on top.
    painter.drawRoundedRect(QRectF(size.width() * 0.36, size.height() * 0.04, size.width() * 0.28, 12), 3, 3);
    QPainterPath check;
    // The check runs from the lower middle of the sheet, down to a low point, then up to the right
    // edge.
    check.moveTo(sheet.left() + sheet.width() * 0.42, sheet.bottom() - 20);
    check.lineTo(sheet.left() + sheet.width() * 0.55, sheet.bottom() - 9);
    check.lineTo(sheet.right() - 6, sheet.bottom() - 34);
    painter.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(check);
    return picture;
}
} // namespace

// A missing key gives the key's built-in default address.
QString faqAddress() {
    return settings::readText(settings::param::faqAddress);
}

QString siblingProductAddress() {
    return settings::readText(settings::param::qorvexAddress);
}

// The shared access is created here from the same data module and lives as long as the window.
MainMenuWindow::MainMenuWindow(Connections& dataModule, MainMenuScreens screens, MainMenuServices services,
                               QWidget* parent)
    : QWidget(parent), m_dataModule(dataModule), m_shared(std::make_unique<SharedAccess>(dataModule)),
      m_screens(std::move(screens)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("frmMain"));
    // Controls must exist before applyWindowSettings, whose prepare step shows the master-build
    // button and sets the revision label.
    buildControls();
    applyWindowSettings();
}

// Defined here so that SharedAccess is a complete type where the unique_ptr destroys it.
MainMenuWindow::~MainMenuWindow() = default;

void MainMenuWindow::buildControls() {
    setWindowTitle(QStringLiteral("生活習慣病　療養計画書（様式９）作成"));
    setFont(uiFont(12));

    // Each button is a child of the window, so Qt deletes it with the window.
    auto button = [this](const char* name, const QString& caption, QRect geometry, int pixelSize = 12) {
        auto* widget = new QPushButton(caption, this);
        widget->setObjectName(QLatin1String(name));
        widget->setGeometry(geometry);
        widget->setFont(uiFont(pixelSize));
        // Keeps Enter from pressing whichever button has focus.
        widget->setAutoDefault(false);
        return widget;
    };

    // Placeholder caption, replaced by refreshRevisionLabel whenever the form revision gives a
    // non-empty label.
    m_revisionLabel = new QLabel(QStringLiteral("2022版"), this);
    m_revisionLabel->setObjectName(QStringLiteral("lblRevision"));
    m_revisionLabel->setGeometry(135, 145, 88, 21);
    m_revisionLabel->setAlignment(Qt::AlignCenter);
    m_revisionLabel->setFont(uiFont(16));

    m_programPicture = new QLabel(this);
    m_programPicture->setObjectName(QStringLiteral("imgProgram"));
    m_programPicture->setGeometry(135, 50, 96, 89);
    m_programPicture->setPixmap(programPicture(QSize(96, 89)));

    m_updateNotice = new QLabel(QStringLiteral("新しい更新はありません"), this);
    m_updateNotice->setObjectName(QStringLiteral("lblUpdateNotice"));
    m_updateNotice->setGeometry(93, 277, 164, 21);
    m_updateNotice->setAlignment(Qt::AlignCenter);
    m_updateNotice->setFont(uiFont(13));
    m_updateNotice->setStyleSheet(QStringLiteral("color: red;"));
    // Shown only when the updater run asks for it.
    m_updateNotice->hide();

    m_closeButton = button("btnClose", QStringLiteral("閉じる"), {259, 8, 75, 25});
    m_patientSelectionButton =
        button("btnPatientSelection", QStringLiteral("生活習慣病　療養計画書作成"), {60, 172, 236, 45}, 15);
    m_simulationButton =
        button("btnSimulation", QStringLiteral("置換えシミュレーション"), {60, 109, 236, 30}, 15);
    // The simulation, master-update, sibling-product and DPI buttons stay hidden; the master-build
    // button appears only in maintenance mode (see prepare).
    m_simulationButton->hide();
    m_detailedSettingsButton =
        button("btnDetailedSettings", QStringLiteral("詳細設定"), {60, 233, 236, 30}, 15);
    m_masterBuildButton = button("btnMasterBuild", QStringLiteral("マスター作成"), {259, 56, 75, 25});
    m_masterBuildButton->hide();
    m_siblingProductButton = button("btnSiblingProduct", QStringLiteral("Qorvex"), {8, 8, 57, 25});
    m_siblingProductButton->setFlat(true);
    m_siblingProductButton->hide();
    m_masterUpdateButton = button("btnMasterUpdate", QStringLiteral("マスター更新"), {10, 56, 75, 25});
    m_masterUpdateButton->hide();
    m_versionButton = button("btnVersion", QStringLiteral("システムVer. "), {189, 316, 150, 24});
    m_faqButton = button("btnFaq", QStringLiteral("よくある質問"), {108, 315, 75, 25});
    m_dpiButton = button("btnDpi", QStringLiteral("DPI"), {263, 269, 42, 25});
    m_dpiButton->hide();

    m_listView1 = new QListWidget(this);
    m_listView1->setObjectName(QStringLiteral("ListView1"));
    m_listView1->hide();

    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_masterUpdateButton, &QPushButton::clicked, this, &MainMenuWindow::masterUpdateClick);
    connect(m_faqButton, &QPushButton::clicked, this, &MainMenuWindow::faqClick);
    connect(m_patientSelectionButton, &QPushButton::clicked, this, &MainMenuWindow::patientSelectionClick);
    connect(m_simulationButton, &QPushButton::clicked, this, &MainMenuWindow::simulationClick);
    connect(m_detailedSettingsButton, &QPushButton::clicked, this, &MainMenuWindow::detailedSettingsClick);
    connect(m_masterBuildButton, &QPushButton::clicked, this, &MainMenuWindow::masterBuildClick);
    connect(m_dpiButton, &QPushButton::clicked, this, &MainMenuWindow::dpiClick);
    connect(m_versionButton, &QPushButton::clicked, this, &MainMenuWindow::versionClick);
    connect(m_siblingProductButton, &QPushButton::clicked, this, &MainMenuWindow::siblingProductClick);
}

// Must run before the window is shown, because changing the window flags of a visible window hides
// it.
void MainMenuWindow::applyWindowSettings() {
    // Window style: a fixed single border with the system menu, or
    // minimise/maximise and a sizeable border when PARAM/MAX is 1.
    const bool resizable = settings::readFlag(settings::param::sizeableScreens);
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (resizable) {
        flags |= Qt::WindowMinMaxButtonsHint;
        // The sizeable window starts at the same 346 by 345 as the fixed one and cannot be made
        // smaller.
        setMinimumSize(346, 345);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(346, 345);
    } else {
        setFixedSize(346, 345);
    }
    setWindowFlags(flags);
    prepare();
}

void MainMenuWindow::prepare() {
    if (settings::readFlag(settings::param::maintenanceMode))
        m_masterBuildButton->show();
    refreshRevisionLabel();
}

// Reads the form revision, which is 1 when the key is missing, and keeps the current caption if
// revisionLabelText returns empty.
void MainMenuWindow::refreshRevisionLabel() {
    const QString label = revisionLabelText(settings::readInt(settings::data::formRevision));
    if (!label.isEmpty())
        m_revisionLabel->setText(label);
}

void MainMenuWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The show event can come again after a minimise or hide; only the first one centres the
    // window and starts the checks.
    if (m_shown)
        return;
    m_shown = true;
    // Centred on the screen, then the start-up checks once the window is up.
    // move() places the frame, so the frame is what gets centred.
    if (const QScreen* current = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(current->availableGeometry().center());
        move(frame.topLeft());
    }
    // The zero-delay timer lets the window finish appearing before the checks open any dialog, and
    // exceptions are reported here instead of escaping into the event loop.
    QTimer::singleShot(0, this, [this] {
        try {
            onShown();
        } catch (const std::exception& error) {
            reportUnhandledError(error);
        }
    });
}

bool MainMenuWindow::firebirdReady(QString& version) {
    // Only a database server on this computer has to run here: with the
    // embedded engine, or a server on another computer (a client
    // workstation), the check asks only that Firebird is installed.
    const QString server = settings::readText(settings::data::clinicServer).trimmed();
    const bool embedded = server.isEmpty() || !isThisComputer(server);
    SystemFirebirdProbe systemProbe;
    // A probe from the services is used when given, otherwise one that checks this computer; the
    // local probe lives only for this call.
    const FirebirdProbe& probe = m_services.firebirdProbe ? *m_services.firebirdProbe : systemProbe;
    const FirebirdCheckResult result = checkFirebird(probe, embedded);
    version = result.version;
    return result.ok;
}

void MainMenuWindow::onShown() {
    QString version;
    if (!firebirdReady(version)) {
        // The result is rebuilt as a failure carrying the version found, and an empty message
        // means no warning and no quit.
        const QString message = firebirdProblemMessage(firebirdProblem(FirebirdCheckResult{false, version}));
        if (!message.isEmpty()) {
            messenger().show(QStringLiteral("警告"), message, MessageIcon::Warning);
            // Quit goes through the event loop; the updater run below still goes ahead in this
            // call.
            if (m_services.requestQuit)
                m_services.requestQuit();
            else
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }
    runUpdater();
    const QString status = settings::readText(settings::call::updaterStatus);
    // After the updater run, any status other than "9" is cleared to empty, while "9" is kept.
    if (status != QLatin1String("9"))
        settings::writeText(settings::call::updaterStatus, QString());
}

UpdaterServices MainMenuWindow::updaterServices() {
    UpdaterServices services;
    // Empty service entries fall back to starting the updater as a program with no arguments and
    // to the standard reminder dialog.
    services.startUpdater =
        m_services.startUpdater ? m_services.startUpdater : [](const QString& executable) {
            return ShellOpen::startProgram(executable, {});
        };
    services.showReminder = [this] {
        if (m_services.showReminder)
            m_services.showReminder(this);
        else
            MasterUpdateReminderDialog::run(this);
    };
    return services;
}

void MainMenuWindow::runUpdater() {
    // The log paths are kept so that a later master-update click writes to the same logs.
    m_logPaths = logPathsFor(ProgramFolder::path());
    m_updateNotice->hide();
    // The version button has its number before anything the updater exchange
    // shows (the reminder "警告" opens over the menu).
    m_versionButton->setText(systemVersionCaption());
    fitCaption(m_versionButton, 12);
    const UpdaterRunResult result = runUpdaterExchange(updaterServices(), m_logPaths);
    m_updateNotice->setVisible(result.showNoUpdateLabel);
    applyMasterUpdateOutcome(result.masterUpdate);
}

void MainMenuWindow::masterUpdateClick() {
    applyMasterUpdateOutcome(runMasterUpdate(updaterServices(), m_logPaths));
}

void MainMenuWindow::applyMasterUpdateOutcome(MasterUpdateOutcome outcome) {
    // Closing is queued so the current handler returns first; closeEvent then releases the shared
    // databases.
    if (outcome == MasterUpdateOutcome::CloseMainForm)
        QTimer::singleShot(0, this, &QWidget::close);
}

// Any exception thrown during set-up is reported to the user here, and the caller gets false.
bool MainMenuWindow::setUpDatabases() {
    try {
        m_shared->setUp();
        return true;
    } catch (const std::exception& error) {
        reportUnhandledError(error);
        return false;
    }
}

void MainMenuWindow::openDatabaseScreen(const std::function<void(QWidget*, SharedAccess&)>& screen) {
    // Set-up runs even when no screen is registered for the button.
    if (!setUpDatabases())
        return;
    if (screen)
        screen(this, *m_shared);
}

void MainMenuWindow::patientSelectionClick() {
    openDatabaseScreen(m_screens.patientSelection);
}
void MainMenuWindow::simulationClick() {
    openDatabaseScreen(m_screens.simulation);
}
void MainMenuWindow::masterBuildClick() {
    openDatabaseScreen(m_screens.masterBuild);
}
void MainMenuWindow::versionClick() {
    openDatabaseScreen(m_screens.version);
}

void MainMenuWindow::detailedSettingsClick() {
    // This screen opens without the database set-up; the label is refreshed even if no screen is
    // registered.
    if (m_screens.detailedSettings)
        m_screens.detailedSettings(this);
    // The settings may have changed the form revision the editors open.
    refreshRevisionLabel();
}

void MainMenuWindow::faqClick() {
    openAddress(faqAddress());
}
void MainMenuWindow::siblingProductClick() {
    openAddress(siblingProductAddress());
}

void MainMenuWindow::openAddress(const QString& address) {
    // Either opener returning false leads to the browser warning below.
    const bool opened = m_services.openUrl ? m_services.openUrl(address) : ShellOpen::openUrl(address);
    if (!opened)
        messenger().show(QStringLiteral("警告"),
                         QStringLiteral("表示できません。ブラウザを選択してください。"),
                         MessageIcon::Warning);
}

void MainMenuWindow::dpiClick() {
    // The services' DPI function is used when given, otherwise the current screen's.
    const int dpi = m_services.screenDpi ? m_services.screenDpi() : currentScreenDpi();
    messenger().show(QStringLiteral("DPI"), dpiReport(dpi), MessageIcon::Information);
}

void MainMenuWindow::releaseSharedDatabases() {
    m_shared->release();
}

void MainMenuWindow::closeEvent(QCloseEvent* event) {
    // Closing is always accepted, after the shared databases are released.
    releaseSharedDatabases();
    event->accept();
}

} // namespace tesmarin

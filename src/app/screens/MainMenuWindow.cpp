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
    QFont font = uiFont(pixelSize);
    const int room = button->width() - 10;
    while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(button->text()) > room)
        font.setPixelSize(font.pixelSize() - 1);
    button->setFont(font);
}

QPixmap programPicture(const QSize& size) {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF board(size.width() * 0.16, size.height() * 0.10, size.width() * 0.68, size.height() * 0.86);
    painter.setPen(QPen(QColor(0x5d, 0x40, 0x37), 2));
    painter.setBrush(QColor(0xa1, 0x88, 0x7f));
    painter.drawRoundedRect(board, 6, 6);
    const QRectF sheet = board.adjusted(6, 10, -6, -6);
    painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    painter.setPen(QPen(QColor(0x60, 0x7d, 0x8b), 2));
    for (int line = 0; line < 4; ++line) {
        const qreal y = sheet.top() + 12 + line * 11;
        painter.drawLine(QPointF(sheet.left() + 8, y), QPointF(sheet.right() - 8, y));
    }
    painter.setPen(QPen(QColor(0x6d, 0x4c, 0x41), 1));
    painter.setBrush(QColor(0xbd, 0xbd, 0xbd));
    painter.drawRoundedRect(QRectF(size.width() * 0.36, size.height() * 0.04, size.width() * 0.28, 12), 3, 3);
    QPainterPath check;
    check.moveTo(sheet.left() + sheet.width() * 0.42, sheet.bottom() - 20);
    check.lineTo(sheet.left() + sheet.width() * 0.55, sheet.bottom() - 9);
    check.lineTo(sheet.right() - 6, sheet.bottom() - 34);
    painter.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(check);
    return picture;
}
} // namespace

QString faqAddress() {
    return settings::readText(settings::param::faqAddress);
}

QString siblingProductAddress() {
    return settings::readText(settings::param::qorvexAddress);
}

MainMenuWindow::MainMenuWindow(Connections& dataModule, MainMenuScreens screens, MainMenuServices services,
                               QWidget* parent)
    : QWidget(parent), m_dataModule(dataModule), m_shared(std::make_unique<SharedAccess>(dataModule)),
      m_screens(std::move(screens)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("frmMain"));
    buildControls();
    applyWindowSettings();
}

MainMenuWindow::~MainMenuWindow() = default;

void MainMenuWindow::buildControls() {
    setWindowTitle(QStringLiteral("生活習慣病　療養計画書（様式９）作成"));
    setFont(uiFont(12));

    auto button = [this](const char* name, const QString& caption, QRect geometry, int pixelSize = 12) {
        auto* widget = new QPushButton(caption, this);
        widget->setObjectName(QLatin1String(name));
        widget->setGeometry(geometry);
        widget->setFont(uiFont(pixelSize));
        widget->setAutoDefault(false);
        return widget;
    };

    m_label2 = new QLabel(QStringLiteral("2022版"), this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setGeometry(135, 145, 88, 21);
    m_label2->setAlignment(Qt::AlignCenter);
    m_label2->setFont(uiFont(16));

    m_image1 = new QLabel(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setGeometry(135, 50, 96, 89);
    m_image1->setPixmap(programPicture(QSize(96, 89)));

    m_label4 = new QLabel(QStringLiteral("新しい更新はありません"), this);
    m_label4->setObjectName(QStringLiteral("Label4"));
    m_label4->setGeometry(93, 277, 164, 21);
    m_label4->setAlignment(Qt::AlignCenter);
    m_label4->setFont(uiFont(13));
    m_label4->setStyleSheet(QStringLiteral("color: red;"));
    m_label4->hide();

    m_bitBtn1 = button("BitBtn1", QStringLiteral("閉じる"), {259, 8, 75, 25});
    m_button3 = button("Button3", QStringLiteral("生活習慣病　療養計画書作成"), {60, 172, 236, 45}, 15);
    m_button4 = button("Button4", QStringLiteral("置換えシミュレーション"), {60, 109, 236, 30}, 15);
    m_button4->hide();
    m_button5 = button("Button5", QStringLiteral("詳細設定"), {60, 233, 236, 30}, 15);
    m_button6 = button("Button6", QStringLiteral("マスター作成"), {259, 56, 75, 25});
    m_button6->hide();
    m_panel1 = button("Panel1", QStringLiteral("Qorvex"), {8, 8, 57, 25});
    m_panel1->setFlat(true);
    m_panel1->hide();
    m_button1 = button("Button1", QStringLiteral("マスター更新"), {10, 56, 75, 25});
    m_button1->hide();
    m_button9 = button("Button9", QStringLiteral("システムVer. "), {189, 316, 150, 24});
    m_button2 = button("Button2", QStringLiteral("よくある質問"), {108, 315, 75, 25});
    m_button7 = button("Button7", QStringLiteral("DPI"), {263, 269, 42, 25});
    m_button7->hide();

    m_listView1 = new QListWidget(this);
    m_listView1->setObjectName(QStringLiteral("ListView1"));
    m_listView1->hide();

    connect(m_bitBtn1, &QPushButton::clicked, this, &QWidget::close);
    connect(m_button1, &QPushButton::clicked, this, &MainMenuWindow::masterUpdateClick);
    connect(m_button2, &QPushButton::clicked, this, &MainMenuWindow::faqClick);
    connect(m_button3, &QPushButton::clicked, this, &MainMenuWindow::patientSelectionClick);
    connect(m_button4, &QPushButton::clicked, this, &MainMenuWindow::simulationClick);
    connect(m_button5, &QPushButton::clicked, this, &MainMenuWindow::detailedSettingsClick);
    connect(m_button6, &QPushButton::clicked, this, &MainMenuWindow::masterBuildClick);
    connect(m_button7, &QPushButton::clicked, this, &MainMenuWindow::dpiClick);
    connect(m_button9, &QPushButton::clicked, this, &MainMenuWindow::versionClick);
    connect(m_panel1, &QPushButton::clicked, this, &MainMenuWindow::siblingProductClick);
}

void MainMenuWindow::applyWindowSettings() {
    // Window style: a fixed single border with the system menu, or
    // minimise/maximise and a sizeable border when PARAM/MAX is 1.
    const bool resizable = settings::readFlag(settings::param::sizeableScreens);
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (resizable) {
        flags |= Qt::WindowMinMaxButtonsHint;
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
        m_button6->show();
    refreshRevisionLabel();
}

void MainMenuWindow::refreshRevisionLabel() {
    const QString label = revisionLabelText(settings::readInt(settings::data::formRevision));
    if (!label.isEmpty())
        m_label2->setText(label);
}

void MainMenuWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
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
    const FirebirdProbe& probe = m_services.firebirdProbe ? *m_services.firebirdProbe : systemProbe;
    const FirebirdCheckResult result = checkFirebird(probe, embedded);
    version = result.version;
    return result.ok;
}

void MainMenuWindow::onShown() {
    QString version;
    if (!firebirdReady(version)) {
        const QString message = firebirdProblemMessage(firebirdProblem(FirebirdCheckResult{false, version}));
        if (!message.isEmpty()) {
            messenger().show(QStringLiteral("警告"), message, MessageIcon::Warning);
            if (m_services.requestQuit)
                m_services.requestQuit();
            else
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }
    runUpdater();
    const QString status = settings::readText(settings::call::updaterStatus);
    if (status != QLatin1String("9"))
        settings::writeText(settings::call::updaterStatus, QString());
}

UpdaterServices MainMenuWindow::updaterServices() {
    UpdaterServices services;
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
    m_logPaths = logPathsFor(ProgramFolder::path());
    m_label4->hide();
    // The version button has its number before anything the updater exchange
    // shows (the reminder "警告" opens over the menu).
    m_button9->setText(systemVersionCaption());
    fitCaption(m_button9, 12);
    const UpdaterRunResult result = runUpdaterExchange(updaterServices(), m_logPaths);
    m_label4->setVisible(result.showNoUpdateLabel);
    applyMasterUpdateOutcome(result.masterUpdate);
}

void MainMenuWindow::masterUpdateClick() {
    applyMasterUpdateOutcome(runMasterUpdate(updaterServices(), m_logPaths));
}

void MainMenuWindow::applyMasterUpdateOutcome(MasterUpdateOutcome outcome) {
    if (outcome == MasterUpdateOutcome::CloseMainForm)
        QTimer::singleShot(0, this, &QWidget::close);
}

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
    const bool opened = m_services.openUrl ? m_services.openUrl(address) : ShellOpen::openUrl(address);
    if (!opened)
        messenger().show(QStringLiteral("警告"),
                         QStringLiteral("表示できません。ブラウザを選択してください。"),
                         MessageIcon::Warning);
}

void MainMenuWindow::dpiClick() {
    const int dpi = m_services.screenDpi ? m_services.screenDpi() : currentScreenDpi();
    messenger().show(QStringLiteral("DPI"), dpiReport(dpi), MessageIcon::Information);
}

void MainMenuWindow::releaseSharedDatabases() {
    m_shared->release();
}

void MainMenuWindow::closeEvent(QCloseEvent* event) {
    releaseSharedDatabases();
    event->accept();
}

} // namespace tesmarin

/*
 * Builds two small modal dialogs. MasterUpdateReminderDialog shows a reminder and the installer
 * address read from the settings, drawn as a flat red button. It opens that address through the
 * function given at construction, or through the desktop's browser when none was given. It closes
 * when the address opens or when OK is pressed. NoticeDialog shows a trimmed text and a code line
 * formatted by secondLine, centred above OK. Each dialog's static run builds it on the stack and
 * blocks in exec until it closes.
 */
#include "ui/NoticeDialogs.h"

#include "core/AppSettings.h"
#include "core/Messenger.h"
#include "core/ProcessSafety.h"
#include "core/Settings.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tesmarin {

MasterUpdateReminderDialog::MasterUpdateReminderDialog(QWidget* parent,
                                                       std::function<bool(const QString&)> openUrl)
    : QDialog(parent), m_openUrl(std::move(openUrl)) {
    setObjectName(QStringLiteral("frmMasterUpdateReminder"));
    setWindowTitle(QStringLiteral("警告"));
    auto* layout = new QVBoxLayout(this);
    for (const QString& line : {QStringLiteral("手動更新の場合は、定期的に下記サイトより最新の"),
                                QStringLiteral("インストーラのダウンロードを行い、SetUp.exeを起動して"),
                                QStringLiteral("マスター更新を行ってください")})
        layout->addWidget(new QLabel(line, this));
    // The address is read once and captured by value in both click handlers, so a later change to
    // the setting does not reach an open dialog.
    const QString address = downloadAddress();
    auto* link = new QPushButton(address, this);
    link->setObjectName(QStringLiteral("lblAddress"));
    link->setFlat(true);
    link->setStyleSheet(QStringLiteral("color: red; text-align: left;"));
    link->setCursor(Qt::PointingHandCursor);
    layout->addWidget(link);
    auto* buttons = new QHBoxLayout;
    auto* click = new QPushButton(QStringLiteral("ここをクリック"), this);
    click->setObjectName(QStringLiteral("btnOpenAddress"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    buttons->addWidget(click);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    // The address button and the "ここをクリック" button do the same thing.
    connect(link, &QPushButton::clicked, this, [this, address] { openAddress(address); });
    connect(click, &QPushButton::clicked, this, [this, address] { openAddress(address); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// run always uses the desktop opener, because it passes no function.
void MasterUpdateReminderDialog::run(QWidget* parent) {
    MasterUpdateReminderDialog dialog(parent);
    dialog.exec();
}

QString MasterUpdateReminderDialog::downloadAddress() {
    return settings::readText(settings::param::installerAddress);
}

void MasterUpdateReminderDialog::openAddress(const QString& address) {
    // Descriptors are marked close-on-exec only on the desktop path, before a browser may be
    // started. An injected opener skips this step.
    if (!m_openUrl)
        markDescriptorsCloseOnExec(); // the browser inherits no database file
    const bool opened = m_openUrl ? m_openUrl(address) : QDesktopServices::openUrl(QUrl(address));
    if (!opened) {
        // The dialog stays open: the address can still be read off it.
        messenger().show(QStringLiteral("警告"),
                         QStringLiteral("表示できません。ブラウザを選択してください。"),
                         MessageIcon::Warning);
        return;
    }
    // Success closes the dialog as accepted, which ends exec in run.
    accept();
}

QString NoticeDialog::secondLine(const QString& code) {
    // An empty code gives an empty second line. The dialog still shows that label.
    if (code.isEmpty())
        return QString();
    // The check is case-sensitive. For example, "E012" gives "エラーコード：E012", while "e012" and "123"
    // get the plain "コード：" prefix.
    if (code.startsWith(QLatin1Char('E')))
        return QStringLiteral("エラーコード：") + code;
    return QStringLiteral("コード：") + code;
}

NoticeDialog::NoticeDialog(const QString& text, const QString& code, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmNotice"));
    setWindowTitle(QStringLiteral("メッセージ"));
    auto* layout = new QVBoxLayout(this);
    // Surrounding blanks and line breaks of the text are trimmed before it is shown.
    auto* line1 = new QLabel(text.trimmed(), this);
    line1->setObjectName(QStringLiteral("lblText"));
    line1->setAlignment(Qt::AlignCenter);
    auto* line2 = new QLabel(secondLine(code), this);
    line2->setObjectName(QStringLiteral("lblCode"));
    line2->setAlignment(Qt::AlignCenter);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    layout->addWidget(line1);
    layout->addWidget(line2);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(300);
}

void NoticeDialog::run(const QString& text, const QString& code, QWidget* parent) {
    NoticeDialog dialog(text, code, parent);
    dialog.exec();
}

} // namespace tesmarin

/*
 * Implements the program's messenger with modal Qt message boxes over whatever window is active.
 * show maps the program's icon to a Qt icon and waits for OK. ask offers Yes and No and reports
 * whether Yes was chosen.
 */
#include "ui/MessageBoxMessenger.h"

#include <QApplication>
#include <QMessageBox>

namespace tesmarin {

namespace {
QMessageBox::Icon toIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    // None leaves the switch and reaches the NoIcon return below.
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void MessageBoxMessenger::show(const QString& title, const QString& text, MessageIcon icon) {
    QMessageBox box(toIcon(icon), title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool MessageBoxMessenger::ask(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // With No as the default, pressing Return answers no. Any answer but Yes makes ask return
    // false.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace tesmarin

/*
 * Small builders shared by screens: a named push button that never becomes an auto-default, and
 * two one-line notices sent through the program's messenger with an information or warning icon.
 */
#include "ui/ScreenHelpers.h"

#include "core/Messenger.h"

#include <QPushButton>

namespace tesmarin {

QPushButton* namedButton(const QString& caption, const char* name, QWidget* parent) {
    auto* widget = new QPushButton(caption, parent);
    widget->setObjectName(QLatin1String(name));
    widget->setAutoDefault(false);
    return widget;
}

void inform(const QString& text) {
    messenger().show(QStringLiteral("情報"), text, MessageIcon::Information);
}

void warnUser(const QString& text) {
    messenger().show(QStringLiteral("警告"), text, MessageIcon::Warning);
}

} // namespace tesmarin

#include "maintenance/MaintenanceWidgets.h"

#include "core/Messenger.h"
#include "ui/FileDialog.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace tesmarin {

QPushButton* maintenanceButton(const QString& caption, const char* name, QWidget* parent) {
    auto* widget = new QPushButton(caption, parent);
    widget->setObjectName(QLatin1String(name));
    widget->setAutoDefault(false);
    return widget;
}

QLineEdit* maintenanceBox(const QString& name, QWidget* parent) {
    auto* widget = new QLineEdit(parent);
    widget->setObjectName(name);
    return widget;
}

void warnUser(const QString& text) {
    messenger().show(QStringLiteral("警告"), text, MessageIcon::Warning);
}

void chooseDatabaseFile(QWidget* parent, QLineEdit* target, const QString& removed, const QString& required,
                        const QString& warning) {
    QString start = target->text();
    start.remove(removed);
    const QString file =
        FileDialog::getOpenFileName(parent, QStringLiteral("データベースの選択"), QFileInfo(start).path());
    if (file.isEmpty())
        return;
    if (file.contains(required))
        target->setText(file);
    else
        warnUser(warning);
}

} // namespace tesmarin

/*
 * Shared helpers for the maintenance screens: named line edits, and a database-file picker that
 * checks the chosen path by substring before taking it.
 */
#include "maintenance/screens/MaintenanceWidgets.h"

#include "core/Messenger.h"
#include "ui/FileDialog.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace tesmarin {

QLineEdit* maintenanceBox(const QString& name, QWidget* parent) {
    auto* widget = new QLineEdit(parent);
    widget->setObjectName(name);
    return widget;
}

void chooseDatabaseFile(QWidget* parent, QLineEdit* target, const QString& removed, const QString& required,
                        const QString& warning) {
    QString start = target->text();
    // Removes every occurrence, case-sensitively. "C:/db/TMST.FDB" becomes "C:/db/", whose
    // QFileInfo path "C:/db" is the dialog's starting folder.
    start.remove(removed);
    const QString file =
        FileDialog::getOpenFileName(parent, QStringLiteral("データベースの選択"), QFileInfo(start).path());
    if (file.isEmpty())
        return;
    // A plain substring test on the full path, so a folder whose name contains required also
    // passes.
    if (file.contains(required))
        target->setText(file);
    else
        warnUser(warning);
}

} // namespace tesmarin

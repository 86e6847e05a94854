#pragma once

// Small pieces that the settings and merge screens share.

#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

namespace tesmarin {

// A push button with its object name that does not take Return as default.
QPushButton* maintenanceButton(const QString& caption, const char* name, QWidget* parent);
// A line edit with its object name.
QLineEdit* maintenanceBox(const QString& name, QWidget* parent);

// "警告" with the text.
void warnUser(const QString& text);

// An open-file dialog starting in the folder of the box's text (with
// removed taken out of it); the chosen file goes into the box only when its
// path contains required, else the warning is shown. A cancelled dialog
// changes nothing.
void chooseDatabaseFile(QWidget* parent, QLineEdit* target, const QString& removed, const QString& required,
                        const QString& warning);

} // namespace tesmarin

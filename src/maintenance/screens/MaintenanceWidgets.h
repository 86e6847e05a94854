#pragma once

// Small pieces that the settings and merge screens share.

#include "ui/ScreenHelpers.h"

#include <QString>

class QLineEdit;
class QWidget;

namespace tesmarin {

// A line edit with its object name.
QLineEdit* maintenanceBox(const QString& name, QWidget* parent);

// An open-file dialog starting in the folder of the box's text (with
// removed taken out of it); the chosen file goes into the box only when its
// path contains required, else the warning is shown. A cancelled dialog
// changes nothing.
void chooseDatabaseFile(QWidget* parent, QLineEdit* target, const QString& removed, const QString& required,
                        const QString& warning);

} // namespace tesmarin

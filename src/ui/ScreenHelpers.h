#pragma once

// Small pieces that many screens build with.

#include <QString>

class QPushButton;
class QWidget;

namespace tesmarin {

// A push button with its object name that does not take Return as default
// (the dialog's default button is set where the screen wants one).
QPushButton* namedButton(const QString& caption, const char* name, QWidget* parent);

// "情報" with the text and OK.
void inform(const QString& text);
// "警告" with the text and OK.
void warnUser(const QString& text);

} // namespace tesmarin

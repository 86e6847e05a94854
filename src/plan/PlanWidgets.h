#pragma once

// Window styles and input habits shared by the plan screens.

#include "plan/PlanScreenValues.h"

#include <QHash>
#include <QString>

class QComboBox;
class QWidget;
class QDialog;
class QAbstractButton;

namespace tesmarin {

// Border icons of the small screens.
enum class ToolWindowStyle {
    NoBorderIcons,   // caption only; closed by its own buttons
    CloseBox,        // caption with the system close box
    CloseAndMinimise // close box and minimise button
};

// A fixed-size tool window of the given client size.
void makeToolWindow(QDialog* dialog, ToolWindowStyle style, int width, int height);

// With PARAM/MAX = "1" the window becomes sizeable with minimise and maximise
// buttons (its size stays as the start size); otherwise nothing changes.
void applyMaxSetting(QDialog* dialog);

// Numbers are typed with the input method off (Latin digits and signs);
// free texts are typed in Japanese (the input method stays in its own mode,
// hiragana for Japanese input methods).
void setNumericInput(QWidget* field);
void setJapaneseInput(QWidget* field);

// A push button that Enter never presses by accident: no default button in
// the plan screens.
void noDefault(QAbstractButton* button);

// The list position a choice list shows. An editable list whose text was
// typed over counts as "nothing chosen" unless the text is one of its
// entries; an empty text never picks the empty entry.
int shownChoice(const QComboBox* list);

// What the named controls of a plan screen hold: texts of fields and memos,
// ticks of check boxes, choice and text of lists.
PlanScreenValues screenValuesOf(const QHash<QString, QWidget*>& controls);

// Message titles of the plan screens.
inline QString confirmTitle() {
    return QStringLiteral("確認");
}
inline QString warningTitle() {
    return QStringLiteral("警告");
}

} // namespace tesmarin

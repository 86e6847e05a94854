/*
 * Helpers shared by the plan dialogs: window styles and optional resizing, input-method settings
 * for numeric and text fields, default-button suppression, and reading what lists and fields show.
 * screenValuesOf walks a name-to-control table and records text, tick state or list choice into
 * PlanScreenValues, using shownChoice for lists.
 */
#include "plan/PlanWidgets.h"

#include "core/AppSettings.h"
#include "core/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tesmarin {

// All styles are tool windows with a title bar only; the style adds the close or minimise buttons.
// The size is then fixed, so the user cannot resize the window.
void makeToolWindow(QDialog* dialog, ToolWindowStyle style, int width, int height) {
    Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    switch (style) {
    case ToolWindowStyle::NoBorderIcons:
        break;
    case ToolWindowStyle::CloseBox:
        flags |= Qt::WindowCloseButtonHint;
        break;
    case ToolWindowStyle::CloseAndMinimise:
        flags |= Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;
        break;
    }
    dialog->setWindowFlags(flags);
    dialog->setFixedSize(width, height);
}

// Without the MAX setting the dialog keeps its fixed size. Otherwise the size limits are lifted
// and resizing buttons added; changing window flags hides a shown window in Qt, so this belongs
// before showing, and the starting size is restored afterwards.
void applyMaxSetting(QDialog* dialog) {
    if (!settings::readFlag(settings::param::MAX))
        return;
    const QSize start = dialog->size();
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    dialog->resize(start);
}

void setNumericInput(QWidget* field) {
    field->setAttribute(Qt::WA_InputMethodEnabled, false);
    field->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
}

void setJapaneseInput(QWidget* field) {
    field->setAttribute(Qt::WA_InputMethodEnabled, true);
    field->setInputMethodHints(Qt::ImhNone);
}

void noDefault(QAbstractButton* button) {
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        push->setAutoDefault(false);
        push->setDefault(false);
    }
}

// For an editable list the typed text decides: with items "A" and "B", index 0 and typed "B" gives
// 1, and typed "C" gives -1.
int shownChoice(const QComboBox* list) {
    const int index = list->currentIndex();
    if (!list->isEditable())
        return index;
    const QString text = list->currentText();
    if (index >= 0 && list->itemText(index) == text)
        return index;
    if (text.isEmpty())
        return -1;
    return list->findText(text, Qt::MatchExactly);
}

// Lists record both the choice index and the shown text; labels and buttons are not recorded.
PlanScreenValues screenValuesOf(const QHash<QString, QWidget*>& controls) {
    PlanScreenValues values;
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        QWidget* widget = it.value();
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            values.setText(it.key(), line->text());
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
            values.setText(it.key(), text->toPlainText());
        } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            values.setChecked(it.key(), box->isChecked());
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            values.setChoice(it.key(), shownChoice(list));
            values.setText(it.key(), list->currentText());
        }
    }
    return values;
}

} // namespace tesmarin

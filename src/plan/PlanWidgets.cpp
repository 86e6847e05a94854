#include "plan/PlanWidgets.h"

#include "core/Settings.h"

#include <QDialog>
#include <QPushButton>

namespace tesmarin {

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

void applyMaxSetting(QDialog* dialog) {
    if (IFReadIniStr(QStringLiteral("PARAM"), QStringLiteral("MAX")).trimmed() != QLatin1String("1"))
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

} // namespace tesmarin

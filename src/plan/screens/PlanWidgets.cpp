/*
 * Shared helpers of the plan screens: window flags and fixed sizes, input-method settings, button
 * defaults, reading a choice list, and character limits for memos tied to plan table columns.
 * limitToPlanColumn adds a memo to a LimitedText list and makes its room label.
 * textsFitTheirColumns then checks that same list before a save.
 */
#include "plan/screens/PlanWidgets.h"

#include "core/AppSettings.h"
#include "core/Messenger.h"
#include "core/Settings.h"
#include "db/TableDefinitions.h"
#include "ui/NumberEntry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tesmarin {

void makeToolWindow(QDialog* dialog, ToolWindowStyle style, int width, int height) {
    // CustomizeWindowHint shows only the hints set here; the style adds the close box and the
    // minimise button.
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
    // A fixed size; applyMaxSetting lifts it again by resetting the minimum and maximum sizes.
    dialog->setFixedSize(width, height);
}

void applyMaxSetting(QDialog* dialog) {
    if (!settings::readFlag(settings::param::sizeableScreens))
        return;
    // The size is read before the flags change and restored after, because setWindowFlags
    // re-creates the window.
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
    // Only line edits get half-width digits; other widgets just have the input method turned off.
    if (auto* line = qobject_cast<QLineEdit*>(field))
        takeHalfWidthDigits(line);
}

void setJapaneseInput(QWidget* field) {
    field->setAttribute(Qt::WA_InputMethodEnabled, true);
    field->setInputMethodHints(Qt::ImhNone);
}

void noDefault(QAbstractButton* button) {
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        // Both flags are cleared: an auto-default button in a dialog becomes the default when it
        // gets focus.
        push->setAutoDefault(false);
        push->setDefault(false);
    }
}

int shownChoice(const QComboBox* list) {
    const int index = list->currentIndex();
    if (!list->isEditable())
        return index;
    const QString text = list->currentText();
    // An editable list keeps its index only when the text still equals that entry; otherwise an
    // exact search decides, and no match gives -1.
    if (index >= 0 && list->itemText(index) == text)
        return index;
    if (text.isEmpty())
        return -1;
    return list->findText(text, Qt::MatchExactly);
}

} // namespace tesmarin

namespace tesmarin {

int columnCharacters(const QString& text) {
    // Counting in UCS-4 makes a surrogate pair one character: "𠮷野" counts 2, not 3.
    return int(text.toUcs4().size());
}

TextRoomLabel::TextRoomLabel(QPlainTextEdit* memo, int limit, QWidget* parent)
    : QLabel(parent), m_memo(memo), m_limit(limit) {
    setObjectName(memo->objectName() + QStringLiteral("Room"));
    connect(memo, &QPlainTextEdit::textChanged, this, &TextRoomLabel::refresh);
    refresh();
}

void TextRoomLabel::refresh() {
    // A negative room means the text is over: with a limit of 100 and 120 characters, "20 文字超過".
    const int left = m_limit - columnCharacters(m_memo->toPlainText());
    if (left >= 0) {
        setText(QStringLiteral("残り %1 文字").arg(left));
        // The empty style sheet takes back the red of an earlier over-long state.
        setStyleSheet(QString());
    } else {
        setText(QStringLiteral("%1 文字超過").arg(-left));
        setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    }
}

TextRoomLabel* limitToPlanColumn(QList<LimitedText>& texts, QPlainTextEdit* memo, const QString& caption,
                                 const char* column, QWidget* parent) {
    // The limit is the width of the named column in the TESMARIN table.
    const int limit = clinicTextColumnWidth(QStringLiteral("TESMARIN"), QLatin1String(column));
    // The caption is kept up to and including "】"; without one the whole caption is used.
    const qsizetype end = caption.indexOf(QStringLiteral("】"));
    texts.append({memo, end < 0 ? caption : caption.left(end + 1), limit});
    return new TextRoomLabel(memo, limit, parent);
}

bool textsFitTheirColumns(const QList<LimitedText>& texts) {
    // Only the first too-long memo in list order is reported; the loop stops there.
    for (const LimitedText& text : texts) {
        const int length = columnCharacters(text.memo->toPlainText());
        if (length <= text.limit)
            continue;
        messenger().show(warningTitle(), tooLongTextMessage(text.caption, text.limit, length),
                         MessageIcon::Warning);
        text.memo->setFocus();
        return false;
    }
    return true;
}

QString tooLongTextMessage(const QString& caption, int limit, int length) {
    return QStringLiteral("「%1」は%2文字までです（いまは%3文字）。\n短くしてから保存してください。")
        .arg(caption)
        .arg(limit)
        .arg(length);
}

} // namespace tesmarin

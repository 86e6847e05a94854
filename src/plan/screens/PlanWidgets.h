#pragma once

// Window styles and input habits shared by the plan screens.

#include <QLabel>
#include <QString>

class QComboBox;
class QPlainTextEdit;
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
// full-width digits that still arrive (another input method, a paste) are
// kept in half width;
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

// The characters of a text as a column counts them (a character outside
// the basic plane is one, not two).
int columnCharacters(const QString& text);

// Beside a memo whose column holds a limited number of characters: how many
// it still takes ("残り 120 文字"), or, in red, how many are too many once
// the text is longer ("20 文字超過"). The memo itself takes any length;
// saving names it when it is too long (tooLongTextMessage).
class TextRoomLabel : public QLabel {
    Q_OBJECT
public:
    TextRoomLabel(QPlainTextEdit* memo, int limit, QWidget* parent);
    int limit() const { return m_limit; }

private:
    void refresh();

    QPlainTextEdit* m_memo;
    int m_limit;
};

// The refusal of a save whose box holds more than its column: names the box
// by its caption, the limit and the length typed.
QString tooLongTextMessage(const QString& caption, int limit, int length);

// A memo whose column holds a limited number of characters, with the name
// the refusal of a save gives it.
struct LimitedText {
    QPlainTextEdit* memo = nullptr;
    QString caption;
    int limit = 0;
};

// Registers a memo of the plan table's column in texts and returns its room
// label (owned by parent). The caption names the memo up to its closing
// "】" ("【①達成目標】：…" is named "【①達成目標】").
TextRoomLabel* limitToPlanColumn(QList<LimitedText>& texts, QPlainTextEdit* memo, const QString& caption,
                                 const char* column, QWidget* parent);

// Before a save: when a text is longer than its column, says which one (a
// warning through the message seam), puts the cursor into it and returns
// false.
bool textsFitTheirColumns(const QList<LimitedText>& texts);

// Message titles of the plan screens.
inline QString confirmTitle() {
    return QStringLiteral("確認");
}
inline QString warningTitle() {
    return QStringLiteral("警告");
}

} // namespace tesmarin

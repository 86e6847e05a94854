#pragma once

#include <QDialog>

class QLineEdit;

namespace tesmarin {

// "定型文更新": shows a phrase and takes its new wording.
class PhraseChangeDialog : public QDialog {
    Q_OBJECT
public:
    explicit PhraseChangeDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with the phrase text. True after OK, with
    // the new text (untrimmed) in changedText; false and an empty changedText
    // after Cancel.
    bool ask(const QString& text, QString& changedText);

    // The set-up of ask without the modal loop (tests show the dialog).
    void prepare(const QString& text);
    QString newText() const;

    void onOkClicked();     // OK
    void onCancelClicked(); // キャンセル

private:
    QLineEdit* m_before = nullptr;
    QLineEdit* m_after = nullptr;
};

} // namespace tesmarin

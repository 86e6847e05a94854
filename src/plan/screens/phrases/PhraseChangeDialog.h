#pragma once

#include <QDialog>

class QLineEdit;

namespace tesmarin {

// "定型文更新": shows a phrase and takes its new wording.
class PhraseChangeDialog : public QDialog {
    Q_OBJECT
public:
    explicit PhraseChangeDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with the phrase pstString. True after OK, with
    // the new text (untrimmed) in pstString2; false and an empty pstString2
    // after Cancel.
    bool DspSet(const QString& pstString, QString& pstString2);

    // The set-up of DspSet without the modal loop (tests show the dialog).
    void InitSet(const QString& pstString);
    QString newText() const;

    void Button1Click(); // OK
    void Button2Click(); // キャンセル

private:
    QLineEdit* m_before = nullptr;
    QLineEdit* m_after = nullptr;
};

} // namespace tesmarin

#pragma once

#include <QDialog>

class QLineEdit;

namespace tesmarin {

// "年齢入力": shows the age and takes one typed by hand.
class AgeDialog : public QDialog {
    Q_OBJECT
public:
    explicit AgeDialog(QWidget* parent = nullptr);

    // Shows the dialog modally; returns the age entered (0 included), or
    // pinAge when the dialog was cancelled or closed.
    int DspSet(int pinAge);

    // The set-up of DspSet without the modal loop (tests show the dialog).
    void InitSet(int pinAge);
    int minAge = 0;

    void Button1Click(); // OK
    void Button2Click(); // キャンセル

private:
    int m_given = 0;
    QLineEdit* m_before = nullptr;
    QLineEdit* m_after = nullptr;
};

} // namespace tesmarin

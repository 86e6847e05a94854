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
    // age when the dialog was cancelled or closed.
    int ask(int age);

    // The set-up of ask without the modal loop (tests show the dialog).
    void prepare(int age);
    int m_age = 0;

    void onOkClicked();     // OK
    void onCancelClicked(); // キャンセル

private:
    int m_given = 0;
    QLineEdit* m_before = nullptr;
    QLineEdit* m_after = nullptr;
};

} // namespace tesmarin

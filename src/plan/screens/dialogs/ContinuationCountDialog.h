#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tesmarin {

// "継続回数変更": shows the continuation count and takes a new one.
class ContinuationCountDialog : public QDialog {
    Q_OBJECT
public:
    explicit ContinuationCountDialog(QWidget* parent = nullptr);

    // Shows the dialog modally. count in: the current count; out: the count
    // entered, or the count given when the dialog was cancelled.
    bool ask(int& count);

    // The set-up of ask without the modal loop (tests show the dialog).
    void prepare(int count);
    int m_count = 0;

    void onOkClicked();     // OK
    void onCancelClicked(); // キャンセル

private:
    QLabel* m_before = nullptr;
    QLineEdit* m_after = nullptr;
};

} // namespace tesmarin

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

    // Shows the dialog modally. pinCnt in: the current count; out: the count
    // entered, or the count given when the dialog was cancelled.
    bool DspSet(int& pinCnt);

    // The set-up of DspSet without the modal loop (tests show the dialog).
    void InitSet(int pinCnt);
    int minKbn = 0;

    void Button1Click(); // OK
    void Button2Click(); // キャンセル

private:
    QLabel* m_before = nullptr;
    QLineEdit* m_after = nullptr;
};

} // namespace tesmarin

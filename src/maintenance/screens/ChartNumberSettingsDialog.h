#pragma once

#include <QDialog>

class QLineEdit;

namespace tesmarin {

// "カルテ番号設定": which characters of the receipt files' chart-number field
// are shown as the chart number. Closed only with "閉じる", which always
// writes both positions.
class ChartNumberSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChartNumberSettingsDialog(QWidget* parent = nullptr);

    static void run(QWidget* parent);

    void loadData();
    void saveSettings();

    void chooseSampleReceiptFile(); // "選択": a receipt file's first chart-number field
    // A click in the sample field with the caret at an offset.
    void onSampleClicked(int caretOffset);
    void clearChartNumberPositions(); // "全てクリア"
    void onCloseClicked();            // "閉じる"

    QLineEdit& sampleField() { return *m_sample; }
    QLineEdit& startBox() { return *m_start; }
    QLineEdit& endBox() { return *m_end; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    QLineEdit* m_sample = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
};

} // namespace tesmarin

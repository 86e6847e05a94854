#pragma once

#include <QDialog>

class QCheckBox;

namespace tesmarin {

// "起動時設定": the two switches read at start-up.
class TfrmFStart : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFStart(QWidget* parent = nullptr);

    static void DspSet(QWidget* parent);

    void DataSet();
    // "登録": writes both boxes and confirms.
    void SaveData();

    QCheckBox& stepsBox() { return *m_steps; }
    QCheckBox& resizableBox() { return *m_resizable; }

private:
    QCheckBox* m_steps = nullptr;
    QCheckBox* m_resizable = nullptr;
};

} // namespace tesmarin

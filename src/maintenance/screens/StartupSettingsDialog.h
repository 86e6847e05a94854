#pragma once

#include <QDialog>

class QCheckBox;

namespace tesmarin {

// "起動時設定": the two switches read at start-up.
class StartupSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit StartupSettingsDialog(QWidget* parent = nullptr);

    static void run(QWidget* parent);

    void loadData();
    // "登録": writes both boxes and confirms.
    void saveSettings();

    QCheckBox& stepsBox() { return *m_steps; }
    QCheckBox& resizableBox() { return *m_resizable; }

private:
    QCheckBox* m_steps = nullptr;
    QCheckBox* m_resizable = nullptr;
};

} // namespace tesmarin

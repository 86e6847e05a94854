#pragma once

#include "db/OrcaConnection.h"
#include "orca/OrcaReceiptExport.h"

#include <QDialog>
#include <memory>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace tesmarin {

class LongWorkRunner;

// "ORCAレセプトデータ取込": writes a month's receipt file of one payer kind
// from the receipt system's database into the program folder.
class OrcaImportWindow : public QDialog {
    Q_OBJECT
public:
    explicit OrcaImportWindow(QWidget* parent = nullptr);
    ~OrcaImportWindow() override;

    // Shows the screen modally.
    static void run(QWidget* parent);

    void prepare();
    // One import for a payer kind ("1" 社保, "2" 国保, "6" 後期高齢者); the
    // screen closes afterwards.
    void exportMonthWithMessages(const QString& payerKind);
    // The month chosen on the screen ("yyyymm"); empty when the boxes hold
    // no valid month.
    QString chosenMonth() const;

    // "中止": during a run, stops it (no file, STATUS "8") and the screen
    // closes when it has stopped; otherwise closes at once with STATUS "8".
    void onCancelClicked();
    void onOtherClicked(); // "その他"

protected:
    void done(int result) override;

private:
    void makeExport(const OrcaSettings& settings);

private:
    OrcaConnection m_dataModule;
    std::unique_ptr<OrcaReceiptExport> m_export;
    QLabel* m_progress = nullptr;
    QWidget* m_radioPanel = nullptr;
    QRadioButton* m_currentMonth = nullptr;
    QRadioButton* m_previousMonth = nullptr;
    QWidget* m_boxPanel = nullptr;
    QLineEdit* m_eraYearBox = nullptr;
    QLineEdit* m_monthBox = nullptr;
    QWidget* m_listPanel = nullptr;
    QComboBox* m_eraYearList = nullptr;
    QComboBox* m_monthList = nullptr;
    QList<QPushButton*> m_payerButtons;
    QSpinBox* m_hospNum = nullptr;
    QPushButton* m_cancelButton = nullptr;
    LongWorkRunner* m_runner = nullptr; // the run under way, if any
    QString m_currentYm;
    QString m_previousYm;
    bool m_bErr = false;
    bool m_finished = false;
};

} // namespace tesmarin

#pragma once

#include <QDialog>

class QLineEdit;

namespace tesmarin {

// "患者削除・変更": delete the patient (result 1) or change the chart number
// after a back-up (result 2, with the new number).
class PatientChangeDialog : public QDialog {
    Q_OBJECT
public:
    PatientChangeDialog(const QString& chartNo, const QString& name, QWidget* parent = nullptr);

    // True when the result is above 0.
    static bool run(QWidget* parent, const QString& chartNo, const QString& name, QString& newChartNo,
                    int& result);

    void onDeletePatientClicked();     // "患者削除"
    void onChangeChartNumberClicked(); // "カルテ番号変更"

    int resultKind() const { return m_result; }
    QString newChartNo() const { return m_newChartNo; }

private:
    QString m_chartNo;
    QString m_name;
    QString m_newChartNo;
    int m_result = 0;
};

// "カルテ番号変更": the new chart number.
class ChartNumberChangeDialog : public QDialog {
    Q_OBJECT
public:
    ChartNumberChangeDialog(const QString& oldChartNo, QWidget* parent = nullptr);

    // True, with the new number, when "OK" was pressed with a number that is
    // not empty after trimming.
    static bool run(QWidget* parent, const QString& oldChartNo, QString& newChartNo);

    QString enteredNumber() const;
    // "OK": closes with the number, or refuses one longer than the column
    // holds and stays open.
    void onOkClicked();

private:
    QLineEdit* m_newNumber = nullptr;
};

} // namespace tesmarin

#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tesmarin {

class ClinicStores;

// "新規患者登録": registers a patient by hand. The dialog stays open after a
// registration; the close button ends it.
class NewPatientDialog : public QDialog {
    Q_OBJECT
public:
    NewPatientDialog(ClinicStores& clinic, QWidget* parent = nullptr);

    static void run(QWidget* parent, ClinicStores& clinic);

    // Clears every box and leaves both selectors without a selection.
    void prepare();
    // Leaving the day box: the age, or the date warning.
    void onDayBoxLeft();
    // "新規登録".
    void registerEnteredPatient();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ClinicStores& m_clinic;
    QLineEdit* m_chartNo = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_kana = nullptr;
    QComboBox* m_sex = nullptr;
    QComboBox* m_era = nullptr;
    QLineEdit* m_year = nullptr;
    QLineEdit* m_month = nullptr;
    QLineEdit* m_day = nullptr;
    QLabel* m_age = nullptr;
};

} // namespace tesmarin

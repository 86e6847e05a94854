#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tesmarin {

class TFBDataAccess;

// "新規患者登録": registers a patient by hand. The dialog stays open after a
// registration; the close button ends it.
class TfrmKnjNew : public QDialog {
    Q_OBJECT
public:
    TfrmKnjNew(TFBDataAccess& clinic, QWidget* parent = nullptr);

    static void DspSet(QWidget* parent, TFBDataAccess& clinic);

    // Clears every box and leaves both selectors without a selection.
    void InitSet();
    // Leaving the day box: the age, or the date warning.
    void DayExit();
    // "新規登録".
    void RegisterClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFBDataAccess& m_clinic;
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

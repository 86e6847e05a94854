#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;

namespace tesmarin {

// "日付選択": a month calendar; returns the day clicked.
class DatePickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit DatePickerDialog(QWidget* parent = nullptr);

    // Shows the dialog modally. pdDate out: the day clicked, or a null date
    // when no day was clicked or the dialog was cancelled.
    bool DspSet(QDate& pdDate);

    // The set-up of DspSet without the modal loop (tests show the dialog).
    void InitSet();
    QDate mdDate;

    void Calendar1Click(const QDate& date);
    void Button1Click(); // OK
    void Button2Click(); // キャンセル

    QCalendarWidget* calendar() const { return m_calendar; }

private:
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace tesmarin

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

    // Shows the dialog modally. date out: the day clicked, or a null date
    // when no day was clicked or the dialog was cancelled.
    bool ask(QDate& date);

    // The set-up of ask without the modal loop (tests show the dialog).
    void prepare();
    QDate m_date;

    void onDayClicked(const QDate& date);
    void onOkClicked();     // OK
    void onCancelClicked(); // キャンセル

    QCalendarWidget* calendar() const { return m_calendar; }

private:
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace tesmarin

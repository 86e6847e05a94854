#include "plan/screens/dialogs/DatePickerDialog.h"

#include "core/Clock.h"
#include "plan/screens/PlanWidgets.h"
#include "plan/screens/dialogs/DialogParts.h"
#include "ui/DialogKeys.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesmarin {

DatePickerDialog::DatePickerDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DatePickerDialog"));
    setWindowTitle(QStringLiteral("日付選択"));
    makeToolWindow(this, ToolWindowStyle::NoBorderIcons, 294, 372);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("MonthCalendar1"));
    m_calendar->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const OkCancelButtons buttons = makeOkCancelButtons(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar, 1);
    layout->addLayout(buttonRow(buttons, true));

    connect(m_calendar, &QCalendarWidget::clicked, this, &DatePickerDialog::Calendar1Click);
    // Enter on a day (or a double click) chooses it and closes, as OK does.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate& date) {
        Calendar1Click(date);
        Button1Click();
    });
    connect(buttons.ok, &QPushButton::clicked, this, &DatePickerDialog::Button1Click);
    connect(buttons.cancel, &QPushButton::clicked, this, &DatePickerDialog::Button2Click);
    useDialogKeys(this, buttons.ok, buttons.cancel);
}

void DatePickerDialog::InitSet() {
    mdDate = QDate();
    const QDate today = Clock::today();
    m_calendar->setSelectedDate(today);
    m_calendar->setCurrentPage(today.year(), today.month());
    m_calendar->setFocus();
}

bool DatePickerDialog::DspSet(QDate& pdDate) {
    InitSet();
    if (exec() != QDialog::Accepted)
        mdDate = QDate();
    pdDate = mdDate;
    return true;
}

void DatePickerDialog::Calendar1Click(const QDate& date) {
    mdDate = date;
}

void DatePickerDialog::Button1Click() {
    accept();
}

void DatePickerDialog::Button2Click() {
    mdDate = QDate();
    reject();
}

} // namespace tesmarin

/*
 * Lets the user pick a day from a month calendar that opens on today, and returns that day through
 * ask. A click on a day only records it in m_date. OK accepts. Enter or a double click records the
 * day and accepts. キャンセル, or any other rejection, leaves m_date as a null date. prepare clears the
 * earlier choice, so it must run before each showing.
 */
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

    connect(m_calendar, &QCalendarWidget::clicked, this, &DatePickerDialog::onDayClicked);
    // Enter on a day (or a double click) chooses it and closes, as OK does.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate& date) {
        onDayClicked(date);
        onOkClicked();
    });
    connect(buttons.ok, &QPushButton::clicked, this, &DatePickerDialog::onOkClicked);
    connect(buttons.cancel, &QPushButton::clicked, this, &DatePickerDialog::onCancelClicked);
    useDialogKeys(this, buttons.ok, buttons.cancel);
}

void DatePickerDialog::prepare() {
    // Cleared so that a day clicked in an earlier showing is not returned when OK is pressed
    // without a new click.
    m_date = QDate();
    const QDate today = Clock::today();
    // Today is highlighted but not stored, so OK without a click still returns a null date.
    m_calendar->setSelectedDate(today);
    m_calendar->setCurrentPage(today.year(), today.month());
    m_calendar->setFocus();
}

bool DatePickerDialog::ask(QDate& date) {
    prepare();
    // A rejection that does not pass through onCancelClicked, such as closing the window, also
    // clears the choice here.
    if (exec() != QDialog::Accepted)
        m_date = QDate();
    date = m_date;
    // The result is always true; a caller tells a cancel or a missing click by the null date.
    return true;
}

void DatePickerDialog::onDayClicked(const QDate& date) {
    m_date = date;
}

void DatePickerDialog::onOkClicked() {
    accept();
}

void DatePickerDialog::onCancelClicked() {
    m_date = QDate();
    reject();
}

} // namespace tesmarin

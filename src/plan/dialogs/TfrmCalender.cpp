/*
 * Lets the user pick a day from a month calendar in a modal dialog. InitSet clears the chosen date
 * and opens the calendar on today's month. Only a click or a keyboard activation of a day sets
 * mdDate, through Calendar1Click. DspSet hands mdDate to the caller, and the date is null when the
 * dialog is cancelled or closed.
 */
#include "plan/dialogs/TfrmCalender.h"

#include "core/Clock.h"
#include "plan/PlanWidgets.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace tesmarin {

TfrmCalender::TfrmCalender(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmCalender"));
    setWindowTitle(QStringLiteral("日付選択"));
    makeToolWindow(this, ToolWindowStyle::NoBorderIcons, 294, 372);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("MonthCalendar1"));
    m_calendar->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    noDefault(ok);
    noDefault(cancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar, 1);
    layout->addLayout(buttons);

    connect(m_calendar, &QCalendarWidget::clicked, this, &TfrmCalender::Calendar1Click);
    // A day chosen with the keyboard (arrows and Enter) counts as clicked.
    connect(m_calendar, &QCalendarWidget::activated, this, &TfrmCalender::Calendar1Click);
    connect(ok, &QPushButton::clicked, this, &TfrmCalender::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &TfrmCalender::Button2Click);
}

void TfrmCalender::InitSet() {
    // Today is only highlighted. Pressing OK without clicking or activating a day hands back a
    // null date.
    mdDate = QDate();
    const QDate today = Clock::today();
    m_calendar->setSelectedDate(today);
    m_calendar->setCurrentPage(today.year(), today.month());
    m_calendar->setFocus();
}

bool TfrmCalender::DspSet(QDate& pdDate) {
    InitSet();
    // Any result other than OK, including Escape and the close box, yields a null date.
    if (exec() != QDialog::Accepted)
        mdDate = QDate();
    pdDate = mdDate;
    // The method returns true in every case, so the caller tells a cancel apart by the null date.
    return true;
}

void TfrmCalender::Calendar1Click(const QDate& date) {
    mdDate = date;
}

void TfrmCalender::Button1Click() {
    accept();
}

void TfrmCalender::Button2Click() {
    mdDate = QDate();
    reject();
}

} // namespace tesmarin

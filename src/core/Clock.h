#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tesmarin {

// The program's one source of "now". Tests fix it to a known moment; in
// production it follows the system clock.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    static void setFixed(const QDateTime& moment);
    static void reset();
};

// Fixes the clock for the lifetime of the object (tests).
class FixedClock {
public:
    explicit FixedClock(const QDateTime& moment) { Clock::setFixed(moment); }
    ~FixedClock() { Clock::reset(); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

// The "yyyymmdd" date and "hhmmss" time stamps of a moment, as the tables'
// RDATE/RTIME and UDATE/UTIME columns hold them; of Clock::now() when no
// moment is given.
QString stampDate(const QDateTime& moment = Clock::now());
QString stampTime(const QDateTime& moment = Clock::now());

} // namespace tesmarin

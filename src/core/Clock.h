#pragma once

#include <QDate>
#include <QDateTime>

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

} // namespace tesmarin

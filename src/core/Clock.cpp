/*
 * Gives the current time, or a fixed moment set with setFixed, which stays in force until reset
 * and is shared by all callers in the process; the stamp helpers format a moment as date or time
 * digits.
 */
#include "core/Clock.h"

namespace tesmarin {

namespace {
QDateTime& fixedMoment() {
    static QDateTime moment;
    return moment;
}
} // namespace

QDateTime Clock::now() {
    const QDateTime& fixed = fixedMoment();
    // A default-constructed moment is invalid, so the clock is real until setFixed stores a valid
    // one.
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& moment) {
    fixedMoment() = moment;
}

void Clock::reset() {
    fixedMoment() = QDateTime();
}

QString stampDate(const QDateTime& moment) {
    return moment.toString(QStringLiteral("yyyyMMdd"));
}

QString stampTime(const QDateTime& moment) {
    // Hours in 24-hour form, six digits with zero padding.
    return moment.toString(QStringLiteral("HHmmss"));
}

} // namespace tesmarin

/*
 * Builds fixed-width, zero-padded date and time texts from a date-time's fields; the longer forms
 * join the shorter ones.
 */
#include "date_time_helper.h"

namespace {
// Pads to two digits, so 5 gives "05"; a wider value keeps all its digits.
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
} // namespace

namespace DateTimeHelper {

QString toMMDD(const QDateTime &dateTime)
{
    const auto date = dateTime.date();
    return twoDigits(date.month()) + QLatin1Char('-') + twoDigits(date.day());
}

QString toHHMM(const QDateTime &dateTime)
{
    const auto time = dateTime.time();
    return twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute());
}

QString toMMDDHHmm(const QDateTime &dateTime)
{
    return toMMDD(dateTime) + QLatin1Char(' ') + toHHMM(dateTime);
}

QString toHHMMSS(const QDateTime &dateTime)
{
    return toHHMM(dateTime) + QLatin1Char(':') + twoDigits(dateTime.time().second());
}

QString toYYYYMMDD(const QDateTime &dateTime)
{
    const auto date = dateTime.date();
    // The year is padded to four digits, so year 999 gives "0999".
    return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + QLatin1Char('-') + twoDigits(date.month())
        + QLatin1Char('-') + twoDigits(date.day());
}

} // namespace DateTimeHelper

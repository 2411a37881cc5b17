/*
 * Formats a date-time by scanning the pattern in runs of one repeated character and replacing each
 * run that is a known token; any other run is copied unchanged.
 */
#include "date_pattern.h"

namespace {

const char *const monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

QString formatDatePattern(const QDateTime &dateTime, const QString &pattern)
{
    const auto date = dateTime.date();
    const auto time = dateTime.time();
    QString result;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar letter = pattern[i];
        qsizetype run = 1;
        // A run takes every following copy of the letter, so "yyyy-MM-dd" gives yyyy, -, MM, -,
        // dd, while "yy" or "MMMM" match no token and stay as written.
        while (i + run < pattern.size() && pattern[i + run] == letter)
            ++run;
        const QStringView token = QStringView(pattern).mid(i, run);
        // On the 12-hour clock, hour 0 shows as 12 and hour 13 as 01.
        if (token == u"yyyy")
            result += padded(date.year(), 4);
        else if (token == u"MMM")
            result += QLatin1String(monthNames[date.month() - 1]);
        else if (token == u"MM")
            result += padded(date.month(), 2);
        else if (token == u"dd")
            result += padded(date.day(), 2);
        else if (token == u"hh")
            result += padded(time.hour() % 12 == 0 ? 12 : time.hour() % 12, 2);
        else if (token == u"HH")
            result += padded(time.hour(), 2);
        else if (token == u"mm")
            result += padded(time.minute(), 2);
        else if (token == u"ss")
            result += padded(time.second(), 2);
        else if (token == u"a")
            result += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        else
            result += token;
        i += run;
    }
    return result;
}

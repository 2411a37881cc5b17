/*
 * Parses ISO 8601 texts with one regular expression, checks the date and time it captures, and
 * turns a zone offset into UTC. toText writes Qt's ISO form with a space in place of the "T".
 */
#include "iso_date_time.h"

#include <QRegularExpression>

namespace IsoDateTime {

std::optional<QDateTime> tryParse(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?\s?(Z|[-+]\d\d(?::?\d\d)?)?)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Out-of-range fields such as "2024-02-30" fail here. Missing time parts read as 0, so a bare
    // date is midnight.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    const int hour = match.captured(4).toInt();
    const int minute = match.captured(5).toInt();
    const int second = match.captured(6).toInt();
    // Fractions keep their first three digits, padded on the right: ".25" is 250 ms and ".123456"
    // is 123 ms.
    const int ms = match.captured(7).isEmpty() ? 0 : match.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(hour, minute, second, ms);
    if (!time.isValid())
        return std::nullopt;
    const auto zone = match.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    QDateTime utc(date, time, Qt::UTC);
    if (zone.compare(QStringLiteral("Z"), Qt::CaseInsensitive) != 0) {
        const auto digits = QString(zone).remove(QLatin1Char(':'));
        const int sign = digits.startsWith(QLatin1Char('-')) ? -1 : 1;
        // With colons removed, "+05:30" and "+0530" both give 330 minutes, and "+05" gives 300.
        const int offsetMinutes = digits.mid(1, 2).toInt() * 60 + digits.mid(3, 2).toInt();
        // The offset is taken away to reach UTC: 09:30 at +02:00 becomes 07:30.
        utc = utc.addSecs(-sign * offsetMinutes * 60);
    }
    return utc;
}

QString toText(const QDateTime &dateTime)
{
    // Qt's ISO form with milliseconds ends in "Z" exactly for a UTC date-time; only the "T" differs.
    auto text = dateTime.toString(Qt::ISODateWithMs);
    const auto separator = text.indexOf(QLatin1Char('T'));
    if (separator > 0)
        text[separator] = QLatin1Char(' ');
    return text;
}

} // namespace IsoDateTime

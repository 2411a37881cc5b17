/*
 * Builds a session's day, start and end from its date text and its period times; start and end
 * share one helper that joins the date to a time and tries two formats.
 */
#include "session_times.h"

namespace {

std::optional<QDateTime> at(const SessionDate &date, const std::optional<QString> &time)
{
    if (!date.date || !time)
        return std::nullopt;
    const auto text = *date.date + QLatin1Char(' ') + *time;
    // The shorter format is tried first: "9:05" matches "H:mm", while "9:05:30" fails it and then
    // matches "H:mm:ss".
    for (const auto *format : {"yyyy-MM-dd H:mm", "yyyy-MM-dd H:mm:ss"}) {
        const auto parsed = QDateTime::fromString(text, QString::fromLatin1(format));
        if (parsed.isValid())
            return parsed;
    }
    return std::nullopt;
}

} // namespace

namespace SessionTimes {

std::optional<QDate> day(const Session &session)
{
    if (!session.date.date)
        return std::nullopt;
    const auto parsed = QDate::fromString(*session.date.date, QStringLiteral("yyyy-MM-dd"));
    // A date text that is present but is not a valid yyyy-MM-dd day also gives nothing.
    return parsed.isValid() ? std::optional(parsed) : std::nullopt;
}

std::optional<QDateTime> start(const Session &session)
{
    return at(session.date, session.period.startTime);
}

std::optional<QDateTime> end(const Session &session)
{
    return at(session.date, session.period.endTime);
}

} // namespace SessionTimes

#include "session_times.h"

namespace {

std::optional<QDateTime> at(const SessionDate &date, const std::optional<QString> &time)
{
    if (!date.date || !time)
        return std::nullopt;
    const auto text = *date.date + QLatin1Char(' ') + *time;
    for (const auto *format : {"yyyy-MM-dd H:mm", "yyyy-MM-dd H:mm:ss"}) {
        const auto parsed = QDateTime::fromString(text, QString::fromLatin1(format));
        if (parsed.isValid())
            return parsed;
    }
    return std::nullopt;
}

} // namespace

namespace SessionTimes {

std::optional<QDateTime> start(const Session &session)
{
    return at(session.date, session.period.startTime);
}

std::optional<QDateTime> end(const Session &session)
{
    return at(session.date, session.period.endTime);
}

} // namespace SessionTimes

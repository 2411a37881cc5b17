/*
 * Implements equality, ordering and hashing for a session's date, venue and period values.
 */
#include "session_values.h"

#include "nv_date_time_helper/iso_date_time.h"

#include <QHash>

std::optional<qint64> SessionDate::instant() const
{
    // The outer optional records whether parsing has run, so a date that does not parse is not
    // parsed again on every comparison.
    if (!_instant) {
        // An absent date is parsed as the empty text.
        const auto parsed = IsoDateTime::tryParse(date.value_or(QString()));
        _instant = parsed ? std::optional<qint64>(parsed->toMSecsSinceEpoch()) : std::nullopt;
    }
    return *_instant;
}

bool SessionDate::operator==(const SessionDate &other) const
{
    return instant() == other.instant();
}

int SessionDate::compareTo(const SessionDate &other) const
{
    const auto mine = instant();
    const auto theirs = other.instant();
    // When one instant is missing, the side that has one gets 1, so unparsable dates sort first;
    // two missing instants are equal.
    if (!mine || !theirs)
        return mine ? 1 : (theirs ? -1 : 0);
    // Newest first.
    return *theirs < *mine ? -1 : (*mine < *theirs ? 1 : 0);
}

int SessionVenue::compareTo(const SessionVenue &other) const
{
    if (!venue || !other.venue)
        return venue ? 1 : (other.venue ? -1 : 0);
    return QString::compare(*venue, *other.venue) < 0 ? -1 : (*venue == *other.venue ? 0 : 1);
}

size_t SessionPeriod::hash() const
{
    // The has_value flags keep an absent time apart from an empty one, as operator== does.
    return qHashMulti(0, startTime.value_or(QString()), endTime.value_or(QString()), startTime.has_value(), endTime.has_value());
}

QString SessionPeriod::getFormatted() const
{
    if (!startTime || startTime->isEmpty() || !endTime || endTime->isEmpty())
        return QStringLiteral("Unknown period");
    return *startTime + QStringLiteral(" - ") + *endTime;
}

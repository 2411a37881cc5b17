/*
 * Groups sessions by a text key through MergeHelper, merging each group into one session, and
 * derives de-duplicated, sorted dates and venues for the session room's filters. The by-date and
 * by-venue groupings feed mergeToOne, which collapses them under a single constant key. Filtering
 * and the venues-by-date list compare session fields directly, and every sort is stable, so equal
 * items keep their input order.
 */
#include "session_grouping.h"

#include "merge_helper.h"

namespace SessionGrouping {

namespace {

Session mergeWith(Session held, const Session &next)
{
    // Moves the accumulated session into Session::mergeWith, the fold step MergeHelper applies to
    // each next session of a group.
    return std::move(held).mergeWith(next);
}

QString dateKey(const Session &session)
{
    const auto &date = session.date.date;
    // A missing or empty date text falls into the shared "Unknown Date" group, so all such
    // sessions merge together.
    return date && !date->isEmpty() ? *date : QStringLiteral("Unknown Date");
}

QString venueKey(const Session &session)
{
    const auto &name = session.venue.venue;
    return name && !name->isEmpty() ? *name : QStringLiteral("Unknown Venue");
}


template<typename T>
QList<T> unique(const QList<T> &values)
{
    QList<T> kept;
    for (const auto &value : values) {
        if (!kept.contains(value))
            kept << value;
    }
    return kept;
}

// One member of each session, each value once (the first seen), then sorted.
template<typename T>
QList<T> uniqueSorted(const QList<Session> &sessions, T Session::*member, void (*sort)(QList<T> &))
{
    QList<T> values;
    values.reserve(sessions.size());
    for (const auto &session : sessions)
        values << session.*member;
    values = unique(values);
    sort(values);
    return values;
}

} // namespace

QList<Session> mergeSession(const QList<Session> &sessions, const std::function<QString(const Session &)> &key)
{
    MergeHelper<QString, Session> helper{key, mergeWith, &Session::mergeAll};
    return helper.mergeSame(sessions);
}

QList<Session> mergeSessionByDate(const QList<Session> &sessions)
{
    return mergeSession(sessions, dateKey);
}

QList<Session> mergeSessionByVenue(const QList<Session> &sessions)
{
    auto groups = mergeSession(sessions, venueKey);
    // Groups are sorted by the same key text: venues "Hall B", "Hall A" and an unnamed one come
    // out as "Hall A", "Hall B", then "Unknown Venue".
    std::stable_sort(groups.begin(), groups.end(), [](const Session &a, const Session &b) { return venueKey(a) < venueKey(b); });
    return groups;
}

std::optional<Session> mergeToOne(const QList<Session> &sessions)
{
    // Every session gets the same key, so all of them fall into one group.
    MergeHelper<QString, Session> helper{[](const Session &) { return QStringLiteral("all"); }, mergeWith, &Session::mergeAll};
    return helper.mergeToOne(sessions);
}

std::optional<Session> allToOneSessionByDate(const QList<Session> &sessions)
{
    return mergeToOne(mergeSessionByDate(sessions));
}

std::optional<Session> allToOneSessionByVenue(const QList<Session> &sessions)
{
    return mergeToOne(mergeSessionByVenue(sessions));
}

QList<Session> _getFilteredSessions(const QList<Session> &sessions, const std::optional<SessionDate> &date,
                                    const std::optional<SessionVenue> &venue)
{
    QList<Session> filtered;
    for (const auto &session : sessions) {
        // A session stays only when it equals each given filter; with neither filter the result is
        // a copy of the whole list.
        if (venue && !(session.venue == *venue))
            continue;
        if (date && !(session.date == *date))
            continue;
        filtered << session;
    }
    return filtered;
}

QList<SessionVenue> _getUniqueVenuesByDate(const QList<Session> &sessions, const std::optional<SessionDate> &date)
{
    // No date gives no venues, not the venues of every session.
    if (!date)
        return {};
    QList<SessionVenue> venues;
    for (const auto &session : sessions) {
        // Compares only the date text, unlike _getFilteredSessions, which compares whole
        // SessionDate values.
        if (session.date.date == date->date)
            venues << session.venue;
    }
    venues = unique(venues);
    _sortVenuesInPlace(venues);
    return venues;
}

QList<SessionDate> _reduceUniqueDates(const QList<Session> &sessions)
{
    return uniqueSorted(sessions, &Session::date, _sortDatesInPlace);
}

QList<SessionVenue> _reduceUniqueVenues(const QList<Session> &sessions)
{
    return uniqueSorted(sessions, &Session::venue, _sortVenuesInPlace);
}

void _sortSessionsInPlace(QList<Session> &sessions)
{
    std::stable_sort(sessions.begin(), sessions.end(), [](const Session &a, const Session &b) {
        const auto first = a.date.instant();
        const auto second = b.date.instant();
        // When either instant is missing, a goes first only if a parses and b does not; two
        // unparsed dates tie and keep their order.
        if (!first || !second)
            return first.has_value() && !second.has_value();
        return *first < *second;
    });
}

void _sortDatesInPlace(QList<SessionDate> &dates)
{
    std::stable_sort(dates.begin(), dates.end(), [](const SessionDate &a, const SessionDate &b) { return a.compareTo(b) < 0; });
}

void _sortVenuesInPlace(QList<SessionVenue> &venues)
{
    std::stable_sort(venues.begin(), venues.end(), [](const SessionVenue &a, const SessionVenue &b) { return a.compareTo(b) < 0; });
}

} // namespace SessionGrouping

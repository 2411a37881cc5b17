#pragma once

#include "core/models/session.h"

#include <functional>

// Ordering, filtering, reducing and grouping of the session room's sessions. All pure: they read
// their arguments and change nothing but the list they sort in place.
namespace SessionGrouping {

QList<Session> mergeSession(const QList<Session> &sessions, const std::function<QString(const Session &)> &key);
// One session per date text ("Unknown Date" for none), in the order dates first appear.
QList<Session> mergeSessionByDate(const QList<Session> &sessions);
// One session per venue name ("Unknown Venue" for none), sorted by that name.
QList<Session> mergeSessionByVenue(const QList<Session> &sessions);
// One session holding every topic of every session; nothing for no sessions.
std::optional<Session> mergeToOne(const QList<Session> &sessions);
std::optional<Session> allToOneSessionByDate(const QList<Session> &sessions);
std::optional<Session> allToOneSessionByVenue(const QList<Session> &sessions);

// Sessions of the venue (same identifier), then of the date (same instant), each when given.
QList<Session> _getFilteredSessions(const QList<Session> &sessions, const std::optional<SessionDate> &date,
                                    const std::optional<SessionVenue> &venue);
// The venues of the sessions whose date text is that of `date`, each once, sorted by name.
QList<SessionVenue> _getUniqueVenuesByDate(const QList<Session> &sessions, const std::optional<SessionDate> &date);
// The sessions' dates, each once, newest first.
QList<SessionDate> _reduceUniqueDates(const QList<Session> &sessions);
// The sessions' venues, each once, sorted by name.
QList<SessionVenue> _reduceUniqueVenues(const QList<Session> &sessions);

// Ascending by date; sessions whose date does not parse come last.
void _sortSessionsInPlace(QList<Session> &sessions);
void _sortDatesInPlace(QList<SessionDate> &dates);
void _sortVenuesInPlace(QList<SessionVenue> &venues);

} // namespace SessionGrouping

/*
 * Holds the event's sessions and the operator's choices over them, and derives what the screens
 * show. `_fetch` asks the session repository and stores the answer, or falls back to the stored
 * programme; `load` and `reloadKeepingChoices` sort what it gives and hand it to `_take`, which
 * replaces the sessions, the dates and the shown list. The choose and clear methods only set
 * fields, and `filter()` must be called for the shown sessions to follow them. `_revision` rises
 * with each change of contents, and the tile caches are rebuilt only when it, or for venue tiles
 * the choice, has moved.
 */
#include "session_programme.h"

#include "core/models/stavo.h"
#include "core/utilities/programme_store.h"
#include "core/utilities/session_grouping.h"
#include "nv_exception/nv_exception.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProgrammeLoad, "SessionProgramme>load")

SessionProgramme::SessionProgramme(Services services)
    : _services(std::move(services))
{
}

QString SessionProgramme::venueName(const SessionVenue &venue)
{
    return venue.venue && !venue.venue->isEmpty() ? *venue.venue : unknownVenue;
}

QString SessionProgramme::eventShortCode() const
{
    // `_fetch` and `fetchSession` call this before any request, so without an event they throw
    // before the repository is asked.
    if (!_services.stavo)
        throw NvException(QStringLiteral("Stavo Invalid"));
    return _services.stavo->getEventShortCode();
}

// ---- the sessions --------------------------------------------------------------------------------

QCoro::Task<> SessionProgramme::load()
{
    auto self = shared_from_this();
    // The revision rises here and again in `_take`, so a load whose fetch throws still counts as a
    // change of contents.
    ++_revision;
    auto fetched = co_await _fetch(true);
    SessionGrouping::_sortSessionsInPlace(fetched.sessions);
    _take(std::move(fetched));
}

QCoro::Task<> SessionProgramme::reloadKeepingChoices()
{
    auto self = shared_from_this();
    // Before any programme was shown the stored one is better than none; after, a failed reload
    // keeps what is shown (with the topic updates received since it was fetched).
    auto fetched = co_await _fetch(!_loaded);
    // Sorting before the comparison matters: `_sameSessions` compares position by position, and
    // `_sessions` is already sorted.
    SessionGrouping::_sortSessionsInPlace(fetched.sessions);
    if (_loaded && _sameSessions(fetched.sessions, _sessions)) {
        // Nothing new: the screens keep what they built.
        _offlineSince = fetched.offlineSince;
        co_return;
    }
    // The choices as they are now: the operator (or the hall) may have chosen during the fetch.
    const auto session = _selectedSession ? _selectedSession->id : std::nullopt;
    const auto topic = _selectedTopic ? _selectedTopic->id : std::nullopt;
    _take(std::move(fetched));
    if (_selectedDate)
        _venues = SessionGrouping::_getUniqueVenuesByDate(_sessions, _selectedDate);
    filter();
    // A chosen session without an identifier, or no chosen session, never matches, so the session
    // and topic are cleared below.
    const auto fresh = std::find_if(_sessions.cbegin(), _sessions.cend(), [&](const Session &s) { return session && s.id == session; });
    if (fresh == _sessions.cend()) {
        clearSession();
        co_return;
    }
    // The fresh copy is taken so that the topics reached through it are the objects the new
    // session list shares.
    _selectedSession = *fresh;
    _selectedTopic.reset();
    // All topics are searched, not only active ones; with duplicate identifiers the last match
    // wins, and no match leaves no topic chosen.
    for (const auto &candidate : fresh->populateTopics)
        if (topic && candidate->id == topic)
            _selectedTopic = candidate;
}

bool SessionProgramme::_sameSessions(const QList<Session> &a, const QList<Session> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].toJson() != b[i].toJson())
            return false;
    return true;
}

void SessionProgramme::_take(Fetched fetched)
{
    _sessions = std::move(fetched.sessions);
    _offlineSince = fetched.offlineSince;
    _dates = SessionGrouping::_reduceUniqueDates(_sessions);
    ++_revision;
    // The shown list becomes every session, whatever is chosen; `load` leaves it so, while
    // `reloadKeepingChoices` calls `filter()` afterwards.
    _filteredSessions = _sessions;
    // Set for a stored programme too, which is how a later reload knows not to fall back to the
    // store.
    _loaded = true;
}

QCoro::Task<SessionProgramme::Fetched> SessionProgramme::_fetch(bool fallBackToStore)
{
    auto self = shared_from_this();
    const auto repo = _services.sessionRepo;
    const auto store = _services.programmeStore;
    SessionQuery query(eventShortCode());
    const auto eventCode = query.eventShortCode;
    std::vector<Session> fetched;
    try {
        fetched = co_await repo->fetchAll(query);
    } catch (...) {
        const auto failure = std::current_exception();
        std::optional<ProgrammeStore::Programme> stored;
        // The store is read only when one was given and the caller allows it; otherwise, or when
        // nothing is stored for this event, the repository's failure is thrown again.
        if (store && fallBackToStore)
            stored = store->load(eventCode);
        if (!stored)
            std::rethrow_exception(failure);
        qCWarning(lcProgrammeLoad).noquote() << "event API not reached, the stored programme is shown:" << exceptionText(failure);
        // The stored fetch time becomes the offline time of the answer.
        co_return Fetched{stored->sessions, stored->fetchedAt};
    }
    Fetched answer{QList<Session>(fetched.begin(), fetched.end()), std::nullopt};
    if (store) {
        try {
            // A save that fails is only logged; the fetched sessions are still returned.
            store->save(eventCode, answer.sessions);
        } catch (...) {
            qCWarning(lcProgrammeLoad).noquote() << "programme not stored:" << exceptionText(std::current_exception());
        }
    }
    co_return answer;
}

QCoro::Task<Session> SessionProgramme::fetchSession(QString id)
{
    auto self = shared_from_this();
    const auto repo = _services.sessionRepo;
    SessionQuery query(eventShortCode(), id);
    co_return co_await repo->fetchOne(std::optional<SessionQuery>(std::move(query)), QStringLiteral("sessionId"));
}

QList<SessionVenue> SessionProgramme::allVenues() const
{
    return SessionGrouping::_reduceUniqueVenues(_sessions);
}

std::shared_ptr<PopulateTopic> SessionProgramme::topic(const QString &sessionCode, const QString &id)
{
    QList<const Session *> sessions;
    for (const auto &session : std::as_const(_sessions))
        if (session.code == sessionCode)
            sessions << &session;
    // The count goes into the message: no session with the code gives "0 sessions with duplicate
    // session code (code: …)".
    if (sessions.size() != 1)
        throw NvException(QString::number(sessions.size()) + QStringLiteral(" sessions with duplicate session code (code: ") + sessionCode + QLatin1Char(')'));
    QList<std::shared_ptr<PopulateTopic>> topics;
    // Only active topics are searched, so an inactive topic with that identifier counts as none.
    for (const auto &topic : sessions.first()->activePopulateTopics())
        if (topic->id == id)
            topics << topic;
    if (topics.size() != 1)
        throw NvException(QString::number(topics.size()) + QStringLiteral(" topics with duplicate topic id (id: ") + id + QLatin1Char(')'));
    return topics.first();
}

// ---- the choices ---------------------------------------------------------------------------------

void SessionProgramme::chooseDate(SessionDate date)
{
    _selectedDate = std::move(date);
    // The chosen venue is kept even if it has no sessions on the new date; `chosenVenueOnDate()`
    // tells.
    _venues = SessionGrouping::_getUniqueVenuesByDate(_sessions, _selectedDate);
}

void SessionProgramme::chooseVenue(std::optional<SessionVenue> venue)
{
    _selectedVenue = std::move(venue);
}

void SessionProgramme::chooseSession(Session session)
{
    _selectedDate = session.date;
    _selectedVenue = session.venue;
    _selectedSession = std::move(session);
}

void SessionProgramme::chooseTopic(std::shared_ptr<PopulateTopic> topic)
{
    _selectedTopic = std::move(topic);
}

void SessionProgramme::clearSession()
{
    _selectedSession.reset();
    _selectedTopic.reset();
}

void SessionProgramme::clearDate()
{
    _selectedDate.reset();
    _selectedVenue.reset();
}

void SessionProgramme::filter()
{
    _filteredSessions = SessionGrouping::_getFilteredSessions(_sessions, _selectedDate, _selectedVenue);
}

bool SessionProgramme::chosenVenueOnDate() const
{
    return _selectedVenue && _venues.contains(*_selectedVenue);
}

// ---- questions of the screens --------------------------------------------------------------------

bool SessionProgramme::isCurrentTopic(const PopulateTopic &topic) const
{
    // A missing or negative sequence on either side counts as no position, so two topics both at
    // -1 are never current.
    if (!_selectedTopic || !topic.sequence || *topic.sequence < 0)
        return false;
    return _selectedTopic->sequence && *_selectedTopic->sequence >= 0 && *_selectedTopic->sequence == *topic.sequence;
}

bool SessionProgramme::showButton(const PopulateTopic &topic)
{
    return topic.hasActiveFiles() || !topic.note.value_or(QString()).isEmpty();
}

bool SessionProgramme::isTopicSidebarShown() const
{
    return _selectedTopic && showButton(*_selectedTopic);
}

QList<SessionFile> SessionProgramme::shownFiles() const
{
    QList<SessionFile> files;
    for (const auto &session : _filteredSessions)
        for (const auto &topic : session.activePopulateTopics())
            files << topic->activeFiles();
    return files;
}

const SessionProgramme::Tiles &SessionProgramme::dateTiles() const
{
    // The `mutable` cache lets this const getter build the tiles on the first call and again only
    // after the revision has moved.
    if (!_dateTiles || _dateTiles->first != _revision) {
        auto groups = SessionGrouping::mergeSessionByDate(_sessions);
        auto total = SessionGrouping::mergeToOne(groups);
        _dateTiles.emplace(_revision, Tiles{std::move(groups), std::move(total)});
    }
    return _dateTiles->second;
}

const SessionProgramme::Tiles &SessionProgramme::venueTiles() const
{
    // The key ties the tiles to revision, date and venue: revision 3 with no date and venue "Hall
    // A" gives {"3", "-", "Hall A"}.
    const QStringList key{QString::number(_revision), _selectedDate ? _selectedDate->date.value_or(QString()) : QStringLiteral("-"),
                          _selectedVenue ? venueName(*_selectedVenue) : QStringLiteral("-")};
    if (!_venueTiles || _venueTiles->first != key) {
        auto groups = SessionGrouping::mergeSessionByVenue(_filteredSessions);
        auto total = SessionGrouping::mergeToOne(groups);
        _venueTiles.emplace(key, Tiles{std::move(groups), std::move(total)});
    }
    return _venueTiles->second;
}

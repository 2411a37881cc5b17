#pragma once

#include "core/models/queries.h"
#include "core/models/session.h"
#include "nv_repo/repo.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <QDateTime>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

class ProgrammeStore;
struct Stavo;

// The event's programme and what the operator has chosen in it: the sessions (fetched, or the
// stored programme when the event API cannot be reached), their dates and venues, the chosen date,
// venue, session and topic, and the sessions that choice shows. It knows no links and no widgets:
// the session room's view model owns one and decides when each choice is made.
//
// Topics are shared by every list of sessions: a change of a topic changes the one object that
// every list holds, and `markChanged()` tells the screens.
class SessionProgramme : public std::enable_shared_from_this<SessionProgramme> {
public:
    static inline const QString unknownVenue = QStringLiteral("Unknown Venue");

    struct Services {
        std::shared_ptr<Repo<Session, SessionQuery>> sessionRepo;
        std::shared_ptr<const Stavo> stavo;
        // The last programme fetched, shown when the event API cannot be reached; optional.
        std::shared_ptr<ProgrammeStore> programmeStore;
    };

    // The tiles of a grid, one merged session each, and all of them in one for the grid's total.
    struct Tiles {
        QList<Session> groups;
        std::optional<Session> total;
    };

    explicit SessionProgramme(Services services);

    // Fetches the sessions (storing them), or takes the stored programme when the event API cannot
    // be reached; sorts them by date and shows them all. Fails without an event ("Stavo Invalid"),
    // or when the API fails and nothing is stored.
    QCoro::Task<> load();
    // Loads again and keeps the choices as they are when the answer arrives: the date and venue,
    // the session and topic taken by identifier from the new programme (cleared when they are
    // gone). An answer equal to the sessions shown changes nothing (not the revision either). Once a
    // programme is shown, a failure keeps it and is thrown; before, the stored one is taken.
    QCoro::Task<> reloadKeepingChoices();
    // Whether a programme (fetched or stored) is there.
    bool isLoaded() const { return _loaded; }
    // One session as the event API has it now.
    QCoro::Task<Session> fetchSession(QString id);

    // The choices. Each changes only what it names; `filter()` makes the sessions shown follow them.
    // A date: and the venues of its sessions.
    void chooseDate(SessionDate date);
    void chooseVenue(std::optional<SessionVenue> venue);
    // A session: and its date and venue.
    void chooseSession(Session session);
    void chooseTopic(std::shared_ptr<PopulateTopic> topic);
    // The session and its topic.
    void clearSession();
    void clearTopic() { _selectedTopic.reset(); }
    // The date and the venue.
    void clearDate();
    // The sessions shown: those of the chosen venue on the chosen date, each when chosen.
    void filter();
    // Whether the chosen venue has sessions on the chosen date.
    bool chosenVenueOnDate() const;

    // The topic `id` of the session `sessionCode`; fails unless there is exactly one of each.
    std::shared_ptr<PopulateTopic> topic(const QString &sessionCode, const QString &id);
    // The contents changed (a topic's note or files).
    void markChanged() { ++_revision; }

    bool isCurrentTopic(const PopulateTopic &topic) const;
    // Whether a topic has anything to show in its panel: an active file or a note.
    static bool showButton(const PopulateTopic &topic);
    bool isTopicSidebarShown() const;
    // The active files of the active topics of the sessions shown.
    QList<SessionFile> shownFiles() const;
    // A venue's name, or "Unknown Venue"; also the name of its rooms.
    static QString venueName(const SessionVenue &venue);
    QString eventShortCode() const;

    const QList<Session> &sessions() const { return _sessions; }
    const QList<Session> &filteredSessions() const { return _filteredSessions; }
    const QList<SessionVenue> &venues() const { return _venues; }
    const QList<SessionDate> &dates() const { return _dates; }
    // The venues of every session, each once.
    QList<SessionVenue> allVenues() const;
    const std::optional<SessionDate> &selectedDate() const { return _selectedDate; }
    const std::optional<SessionVenue> &selectedVenue() const { return _selectedVenue; }
    const std::optional<Session> &selectedSession() const { return _selectedSession; }
    const std::shared_ptr<PopulateTopic> &selectedTopic() const { return _selectedTopic; }
    // When the sessions are the stored programme: the time that programme was fetched.
    const std::optional<QDateTime> &offlineSince() const { return _offlineSince; }
    // Counts the changes of the contents (sessions fetched, topics changed), so that screens can
    // tell a change of data from one of selection.
    quint64 revision() const { return _revision; }
    // The date grid's tiles, made once per revision rather than on each build.
    const Tiles &dateTiles() const;
    // The venue grid's tiles for the sessions shown, made once per choice and revision.
    const Tiles &venueTiles() const;

private:
    struct Fetched {
        QList<Session> sessions;
        std::optional<QDateTime> offlineSince;
    };
    static bool _sameSessions(const QList<Session> &a, const QList<Session> &b);
    // Fetches the sessions and stores them; on failure, the stored ones when allowed.
    QCoro::Task<Fetched> _fetch(bool fallBackToStore);
    void _take(Fetched fetched);

    Services _services;
    QList<Session> _sessions;
    QList<Session> _filteredSessions;
    QList<SessionVenue> _venues;
    QList<SessionDate> _dates;
    std::optional<SessionDate> _selectedDate;
    std::optional<SessionVenue> _selectedVenue;
    std::optional<Session> _selectedSession;
    std::shared_ptr<PopulateTopic> _selectedTopic;
    std::optional<QDateTime> _offlineSince;
    quint64 _revision = 0;
    bool _loaded = false;
    // The grids' tiles and what they were made from: the revision, and for venues the choice.
    mutable std::optional<std::pair<quint64, Tiles>> _dateTiles;
    mutable std::optional<std::pair<QStringList, Tiles>> _venueTiles;
};

/*
 * Turns the programme and link states handed in by its owner into a day plan for the downloads,
 * reload requests and automatic session choices. Each download change copies the files and disk
 * figures into the status. The reload timer runs from construction on, while the follow timer runs
 * only while following is on. `sessionsChanged` must run before `checkFollow` has sessions to
 * choose from.
 */
#include "hall_keeper.h"

#include "hall_day_plan.h"
#include "hall_downloads.h"

#include "core/models/session_times.h"

HallKeeper::HallKeeper(QString venueId, std::shared_ptr<HallDownloads> downloads, Clock now, QObject *parent)
    : QObject(parent)
    , _venueId(std::move(venueId))
    , _downloads(std::move(downloads))
    , _now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); }))
    , _follower(_now())
{
    connect(_downloads.get(), &HallDownloads::changed, this, &HallKeeper::_updateFiles);
    _reloadTimer.setInterval(reloadEvery);
    connect(&_reloadTimer, &QTimer::timeout, this, &HallKeeper::reloadWanted);
    _reloadTimer.start();
    _followTimer.setInterval(followCheckEvery);
    connect(&_followTimer, &QTimer::timeout, this, &HallKeeper::checkFollow);
}

void HallKeeper::programmeLoaded(const QList<Session> &sessions, std::optional<QDateTime> offlineSince)
{
    // An offline load is dated by when the stored copy was fetched, and an online one by now.
    _status.setProgramme({offlineSince ? offlineSince : std::optional(_now()), offlineSince.has_value()});
    sessionsChanged(sessions);
}

void HallKeeper::sessionsChanged(const QList<Session> &sessions)
{
    const auto now = _now();
    _venueSessions.clear();
    bool sessionToday = false;
    QDate firstDay;
    for (const auto &session : sessions) {
        if (session.venue.venueId != _venueId)
            continue;
        _venueSessions << session;
        // Sessions with no readable day are still kept for following; they just do not choose the
        // day.
        if (const auto day = SessionTimes::day(session)) {
            sessionToday = sessionToday || *day == now.date();
            if (!firstDay.isValid() || *day < firstDay)
                firstDay = *day;
        }
    }
    _day = sessionToday ? now.date() : firstDay;
    // On another day than today the plan starts at that day's beginning.
    const auto from = _day.isValid() && _day != now.date() ? QDateTime(_day, QTime(0, 0)) : now;
    _downloads->setPlan(HallDayPlan::plan(_venueSessions, _venueId, from));
    checkFollow();
}

void HallKeeper::linksChanged(bool mainConnected, bool timerConnected)
{
    const auto before = _status.links();
    _status.setLinks({mainConnected, timerConnected});
    // Only a link going from down to up asks for a reload; staying up or going down does not.
    if ((mainConnected && !before.main) || (timerConnected && !before.timer))
        Q_EMIT reloadWanted();
}

void HallKeeper::operatorActed()
{
    _follower.operatorActed(_now());
    // Forgetting the last choice lets the hall show that same session again once the operator has
    // been away long enough.
    _followed.reset();
}

void HallKeeper::setFollowProgramme(bool on)
{
    _follow = on;
    if (on) {
        _followTimer.start();
        checkFollow();
    } else {
        _followTimer.stop();
    }
}

void HallKeeper::checkFollow()
{
    const auto now = _now();
    if (!_follow || !_follower.operatorIsAway(now))
        return;
    const auto index = ProgrammeFollower::sessionToShow(_venueSessions, now);
    if (!index)
        return;
    const auto &session = _venueSessions[*index];
    // The same session is not shown twice in a row by the hall.
    if (session.id == _followed)
        return;
    _followed = session.id;
    Q_EMIT showSession(session);
}

void HallKeeper::_updateFiles()
{
    // The status emits `changed` only when these figures really differ.
    _status.setFiles(_downloads->files());
    _status.setDisk(_downloads->disk());
}

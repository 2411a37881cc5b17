#pragma once

#include "core/models/session.h"
#include "hall_status.h"
#include "programme_follower.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class HallDownloads;

// What a computer set up as a venue's hall does by itself: keeps the venue's files from today on
// on disk, asks for the programme again every fifteen minutes and after every reconnection,
// follows the programme when that is switched on, and keeps the hall's status. It knows neither
// widgets nor sockets: its owner (the session room's view model, or a headless hall) tells it of
// the links and the programme, and acts on its requests. The clock is handed in.
//
// When today is not a day of the event for the venue, the hall keeps its first day instead.
class HallKeeper : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::minutes reloadEvery{15};
    static constexpr std::chrono::seconds followCheckEvery{30};
    using Clock = std::function<QDateTime()>;

    HallKeeper(QString venueId, std::shared_ptr<HallDownloads> downloads, Clock now, QObject *parent = nullptr);

    const QString &venueId() const { return _venueId; }
    // The hall's day: today when the venue has sessions today, else the venue's first day of the
    // event (a hall set up before the event, or a test against a past event); invalid without any.
    const QDate &day() const { return _day; }
    bool dayIsToday() const { return _day == _now().date(); }
    HallStatus &status() { return _status; }
    const HallDownloads &downloads() const { return *_downloads; }

    // The programme as fetched (or the stored copy, with the time it was fetched).
    void programmeLoaded(const QList<Session> &sessions, std::optional<QDateTime> offlineSince);
    // The sessions changed without a load (a topic update): the status keeps its load time.
    void sessionsChanged(const QList<Session> &sessions);
    // The links' states; a link that comes back asks for the programme again.
    void linksChanged(bool mainConnected, bool timerConnected);
    // The operator touched the session room: the hall leaves the choice to them for a while.
    void operatorActed();
    void setFollowProgramme(bool on);
    bool followProgramme() const { return _follow; }
    // Looks whether the hall should show another session by itself; run by a timer as well.
    void checkFollow();

Q_SIGNALS:
    // The owner reloads the programme quietly, keeping the selection.
    void reloadWanted();
    // Following the programme: the session to select and show.
    void showSession(const Session &session);

private:
    void _updateFiles();

    QString _venueId;
    std::shared_ptr<HallDownloads> _downloads;
    Clock _now;
    HallStatus _status;
    ProgrammeFollower _follower;
    QList<Session> _venueSessions;
    QDate _day;
    QTimer _reloadTimer;
    QTimer _followTimer;
    std::optional<QString> _followed; // the session last chosen by the hall itself
    bool _follow = false;
};

#pragma once

#include "core/models/session.h"
#include "hall_keeper.h"
#include "retry_schedule.h"
#include "nv_event_bus/event_bus.h"
#include "nv_json/json.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AppConfigService;
class DownloadFileHelper;
class SessionProgramme;
class SessionRoomLinks;
class SocketHelper;
class TopicUpdates;

// The session room's side of "this computer is the hall". It reads and stores the two hall
// settings of the event (the venue, the follow switch) and, while a venue is set, keeps a
// HallKeeper for it: tells it of the programme, the topic updates and both links, reloads the
// programme quietly when it asks, and has the room show the venue on its day and the session it
// follows. Owned by the session room's view model, which hands it its parts and what the room does.
class SessionRoomHall : public QObject {
    Q_OBJECT

public:
    struct Parts {
        std::shared_ptr<AppConfigService> config;
        std::shared_ptr<DownloadFileHelper> files;
        std::shared_ptr<EventBus> eventBus;
        std::shared_ptr<SessionProgramme> programme;
        std::shared_ptr<TopicUpdates> topicUpdates;
        std::shared_ptr<SessionRoomLinks> links;
        std::shared_ptr<SocketHelper> mainLink;
        HallKeeper::Clock clock; // the computer's by default
    };
    // What the room does for the hall: show a venue on a date, show a session.
    class Room {
    public:
        virtual ~Room() = default;
        virtual QCoro::Task<> showVenueOnDate(SessionDate date, SessionVenue venue) = 0;
        virtual QCoro::Task<> selectSession(Session session) = 0;
    };

    // `room` outlives the hall (it owns it).
    SessionRoomHall(Parts parts, Room &room);
    ~SessionRoomHall() override;

    // The hall of the stored setting, shown on its day (a note says so when that is not today).
    // Without a programme yet the hall starts all the same and asks for it again until it comes.
    QCoro::Task<> start();
    // The operator sets the hall (or "none"), stored per event, and the follow switch, one for the computer.
    QCoro::Task<> chooseVenue(std::optional<QString> venueId);
    QCoro::Task<> setFollowProgramme(bool on);
    // The operator touched the session room: a hall that follows the programme waits.
    void operatorActed();

    std::optional<QString> venueId() const;
    bool followProgramme() const;
    // The keeper while a hall is set, else null.
    HallKeeper *keeper() const { return _keeper.get(); }

Q_SIGNALS:
    // The settings, the keeper or its status changed.
    void changed();
    // A note for the operator: the day shown is not today.
    void note(const QString &text);
    // The programme came after all: the start-up could not load it.
    void programmeArrived();

private:
    // The keeper follows the stored setting: made, replaced or gone.
    void _followSetting();
    QCoro::Task<> _showDay();
    // One reload at a time; one asked for meanwhile runs once after it.
    QCoro::Task<> _reloadQuietly();
    QCoro::Task<> _reloadOnce();
    // Following: the session's venue on its date, then the session, as the operator would choose.
    QCoro::Task<> _showSession(Session session);
    void _retryLater();
    void _tellLinks();
    void _tellProgramme();

    Parts _parts;
    Room &_room;
    std::unique_ptr<HallKeeper> _keeper;
    EventBus::Subscription _mainLinkUp;
    EventBus::Subscription _mainLinkDown;
    bool _reloading = false;
    bool _reloadAgain = false;
    // The topic updates applied during a reload: its answer may be older.
    std::optional<QList<Json>> _updatesDuringReload;
    // Until the first programme arrives.
    RetrySchedule _retry;
    QTimer _retryTimer;
};

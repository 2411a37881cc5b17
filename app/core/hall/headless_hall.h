#pragma once

#include "core/models/queries.h"
#include "core/models/session.h"
#include "hall_downloads.h"
#include "hall_keeper.h"
#include "nv_repo/repo.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <QObject>
#include <QTimer>

#include <memory>

class AccessTokenSource;
class AppConfigService;
class DownloadFileHelper;
class EventBus;
class ProgrammeStore;
class RoomMembership;
class SessionDownloads;
class SessionProgramme;
class SessionRoomLinks;
class SocketHelper;
class TopicUpdates;
struct Stavo;

// A hall without a screen: the session room's own parts (the programme, the main and timer links
// and their rooms, topic updates, downloads) with the hall's keeper, for a computer that only keeps
// a venue ready, and to run many halls in one process. Each hall has its own configuration (its
// documents folder and device identifier), event bus and links; it opens its main link itself.
class HeadlessHall : public QObject, public std::enable_shared_from_this<HeadlessHall> {
    Q_OBJECT

public:
    struct Services {
        std::shared_ptr<Repo<Session, SessionQuery>> sessionRepo;
        std::shared_ptr<const Stavo> stavo;
        // The documents folder, the device identifier and the main socket address.
        std::shared_ptr<AppConfigService> config;
        std::shared_ptr<DownloadFileHelper> downloadFileHelper;
        std::shared_ptr<EventBus> eventBus;
        std::shared_ptr<AccessTokenSource> accessTokens;
        // The last programme fetched, used when the event API cannot be reached; optional.
        std::shared_ptr<ProgrammeStore> programmeStore;
    };

    HeadlessHall(Services services, QString venueId, HallDownloads::Options downloads, HallKeeper::Clock now = {});
    ~HeadlessHall() override;

    // Opens the links, loads the programme, joins the venue's rooms on both links and starts
    // keeping the day. A hall may come up before the network: when the programme can be had neither
    // from the event API nor stored, it is tried again after growing waits (the downloads' limits)
    // until it comes, and the rooms are joined then.
    QCoro::Task<> start();
    // Loads the programme again, one load at a time: asked for during a load, it loads once more
    // after it. A failure keeps the programme there is and is only logged.
    QCoro::Task<> reload();
    // Leaves the rooms and closes the links.
    void stop();

    HallKeeper &keeper() { return *_keeper; }
    const SessionProgramme &programme() const { return *_programme; }

private:
    QCoro::Task<> _load();
    void _linksChanged();
    void _programmeChanged();

    Services _services;
    std::shared_ptr<SocketHelper> _mainLink;
    std::shared_ptr<SessionProgramme> _programme;
    std::shared_ptr<SessionDownloads> _downloads;
    std::shared_ptr<TopicUpdates> _topicUpdates;
    std::shared_ptr<SessionRoomLinks> _links;
    std::shared_ptr<RoomMembership> _membership;
    std::unique_ptr<HallKeeper> _keeper;
    bool _reloading = false;
    bool _reloadAgain = false;
    bool _joined = false;
    bool _hadProgramme = false;
    // Until the first programme: the waits between attempts, and the next attempt.
    RetrySchedule _firstLoadRetry;
    QTimer _firstLoadTimer;
};

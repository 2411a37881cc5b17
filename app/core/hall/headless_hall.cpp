/*
 * Assembles one hall from its services: a main link, a timer link, room membership, the programme,
 * topic updates and a `HallKeeper` fed from them. `start` opens both links, joins room traffic,
 * listens for topic updates and loads the programme. `reload` runs loads one at a time. A failed
 * load before the first success is retried by a single-shot timer with growing waits. Each
 * successful load or topic update hands the sessions to the keeper, and each link event hands it
 * both links' states. The hall must be owned by a `shared_ptr`, since its coroutines call
 * `shared_from_this`.
 */
#include "headless_hall.h"

#include "core/models/stavo.h"
#include "core/session_room/room_membership.h"
#include "core/session_room/session_programme.h"
#include "core/session_room/session_room_links.h"
#include "core/session_room/topic_updates.h"
#include "core/utilities/session_downloads.h"
#include "nv_app_config/app_config_service.h"
#include "nv_async/unawaited.h"
#include "nv_exception/nv_exception.h"
#include "nv_network_client/fresh_access_token.h"
#include "nv_socket_api/socket_helper.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcHeadlessHall, "HeadlessHall")

HeadlessHall::HeadlessHall(Services services, QString venueId, HallDownloads::Options downloads, HallKeeper::Clock now)
    : _services(std::move(services))
{
    const auto config = _services.config;
    // The device identifier is read from this hall's configuration on each call.
    const SocketHelper::DeviceUUIDSource device = [config] { return config->deviceUUID(); };
    _mainLink = std::make_shared<SocketHelper>(device);
    _mainLink->tokenSource = freshAccessTokens(_services.accessTokens);
    _programme = std::make_shared<SessionProgramme>(SessionProgramme::Services{
        .sessionRepo = _services.sessionRepo, .stavo = _services.stavo, .programmeStore = _services.programmeStore});
    _downloads = std::make_shared<SessionDownloads>(_services.downloadFileHelper, _services.eventBus);
    _topicUpdates = std::make_shared<TopicUpdates>(_programme, _mainLink, _downloads);
    _links = std::make_shared<SessionRoomLinks>(device, _services.accessTokens);
    _membership = std::make_shared<RoomMembership>(_mainLink, _links->timer(), _services.eventBus, device);
    // The first-load retries reuse the downloads' retry limits.
    _firstLoadRetry = RetrySchedule(downloads.retry);
    _firstLoadTimer.setSingleShot(true);
    auto hallDownloads = std::make_shared<HallDownloads>(_services.downloadFileHelper, _services.eventBus, std::move(downloads));
    _keeper = std::make_unique<HallKeeper>(std::move(venueId), std::move(hallDownloads), std::move(now));

    // Reloads asked for by the keeper or by the retry timer are started without being awaited.
    const auto reloadLater = [this] { unawaited(reload(), lcHeadlessHall); };
    connect(_links.get(), &SessionRoomLinks::timerConnected, _membership.get(), &RoomMembership::timerLinkConnected);
    connect(_links.get(), &SessionRoomLinks::timerConnected, this, &HeadlessHall::_linksChanged);
    connect(_links.get(), &SessionRoomLinks::timerDisconnected, this, &HeadlessHall::_linksChanged);
    connect(_keeper.get(), &HallKeeper::reloadWanted, this, reloadLater);
    connect(&_firstLoadTimer, &QTimer::timeout, this, reloadLater);
    connect(_topicUpdates.get(), &TopicUpdates::changed, this, &HeadlessHall::_programmeChanged);
}

HeadlessHall::~HeadlessHall()
{
    // Signals are blocked so that nothing emitted while stopping reaches receivers during
    // destruction.
    blockSignals(true);
    stop();
}

QCoro::Task<> HeadlessHall::start()
{
    // Keeps the hall alive until the coroutine ends, across its `co_await`s.
    auto self = shared_from_this();
    const auto stavo = _services.stavo;
    // The socket callbacks may outlive the hall, so they check it still exists.
    QPointer<HeadlessHall> hall(this);
    SocketHelper::InitOptions options;
    options.eventBus = _services.eventBus;
    options.onConnect = [hall](const Json &) {
        if (hall)
            hall->_linksChanged();
    };
    // Connecting, disconnecting and a connection error all re-read both links' states the same
    // way.
    options.onDisconnect = options.onConnect;
    options.onConnectError = options.onConnect;
    // Local copies keep the link alive in the coroutine frame across the `co_await`.
    const auto mainLink = _mainLink;
    // The socket namespace comes from the event's app settings when present.
    const auto eventNamespace = stavo && stavo->appSetting ? stavo->appSetting->namespace_ : std::nullopt;
    co_await mainLink->initSocket(QStringLiteral("HeadlessHall"), eventNamespace, _services.config->socketUrl(), std::move(options));
    const auto links = _links;
    co_await links->open(stavo, std::nullopt);
    _membership->follow();
    _topicUpdates->listen();

    co_await reload();
}

QCoro::Task<> HeadlessHall::reload()
{
    auto self = shared_from_this();
    // A request during a load only marks one more pass. Example: three requests during one load
    // lead to one further load, not three.
    if (_reloading) {
        _reloadAgain = true;
        co_return;
    }
    _reloading = true;
    do {
        _reloadAgain = false;
        co_await _load();
    } while (_reloadAgain);
    _reloading = false;
}

QCoro::Task<> HeadlessHall::_load()
{
    const auto programme = _programme;
    try {
        co_await programme->load();
    } catch (...) {
        qCWarning(lcHeadlessHall).noquote() << exceptionText(std::current_exception());
        // Only before the first programme, and only when no retry is already pending. Later
        // failures keep the current programme and are only logged.
        if (!_hadProgramme && !_firstLoadTimer.isActive())
            _firstLoadTimer.start(_firstLoadRetry.nextWait());
        co_return;
    }
    _hadProgramme = true;
    // A success cancels any pending first-load retry.
    _firstLoadTimer.stop();
    // The venue is joined once. If the programme lacks it, `_joined` stays false and the next load
    // looks again.
    if (!_joined) {
        const auto venues = programme->allVenues();
        const auto venue = std::find_if(venues.cbegin(), venues.cend(), [&](const SessionVenue &v) { return v.venueId == _keeper->venueId(); });
        if (venue != venues.cend()) {
            _membership->joinVenue(SessionProgramme::venueName(*venue));
            _joined = true;
        } else {
            qCWarning(lcHeadlessHall).noquote() << "the programme has no venue" << _keeper->venueId();
        }
    }
    _programmeChanged();
}

void HeadlessHall::stop()
{
    _firstLoadTimer.stop();
    _membership->leave();
    _topicUpdates->stopListening();
    _links->closeTimer();
    // `start` may never have opened the main link, so it is disposed only when it has a socket.
    if (_mainLink->socket)
        _mainLink->dispose();
}

void HeadlessHall::_linksChanged()
{
    // A link counts as up only when it has a socket and that socket is connected.
    const auto connected = [](const std::shared_ptr<SocketHelper> &link) { return link->socket && link->socket->isConnected(); };
    _keeper->linksChanged(connected(_mainLink), connected(_links->timer()));
}

void HeadlessHall::_programmeChanged()
{
    _keeper->programmeLoaded(_programme->sessions(), _programme->offlineSince());
}

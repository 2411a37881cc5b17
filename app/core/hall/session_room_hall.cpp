/*
 * Connects the session room to a HallKeeper for the stored venue. _followSetting builds or drops
 * the keeper to match the setting, and wires its signals, the topic updates and both links to it;
 * start then shows the venue on the keeper's day. When the keeper asks for fresh data,
 * _reloadQuietly runs one reload at a time, applies again the topic updates that arrived
 * meanwhile, and passes the sessions back. Until a programme has loaded once, failed loads are
 * retried on the RetrySchedule's waits through one single-shot timer.
 */
#include "session_room_hall.h"

#include "core/session_room/session_programme.h"
#include "core/session_room/session_room_links.h"
#include "core/session_room/topic_updates.h"
#include "hall_downloads.h"
#include "i18n/i18n.h"
#include "nv_app_config/app_config_service.h"
#include "nv_async/unawaited.h"
#include "nv_exception/nv_exception.h"
#include "nv_socket_api/socket_helper.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSessionRoomHall, "SessionRoomHall")

SessionRoomHall::SessionRoomHall(Parts parts, Room &room)
    : _parts(std::move(parts))
    , _room(room)
{
    // One timeout per wait: _retryLater starts it again after each failure, with the next, longer
    // wait.
    _retryTimer.setSingleShot(true);
    connect(&_retryTimer, &QTimer::timeout, this, [this] { unawaited(_reloadQuietly(), lcSessionRoomHall); });
    // Updates applied while a reload runs are applied again to its answer.
    if (_parts.topicUpdates)
        connect(_parts.topicUpdates.get(), &TopicUpdates::applied, this, [this](const Json &message) {
            // The list exists only between the start of a reload and the moment its answer is
            // taken in, so updates outside a reload are not collected.
            if (_updatesDuringReload)
                _updatesDuringReload->append(message);
        });
}

// The bus outlives the session room: its handlers must not reach a hall that is gone.
SessionRoomHall::~SessionRoomHall()
{
    _mainLinkUp.cancel();
    _mainLinkDown.cancel();
}

std::optional<QString> SessionRoomHall::venueId() const
{
    // The venue is stored per event, under the current event id; without a config there is no
    // hall.
    return _parts.config ? _parts.config->hallVenueId(_parts.config->eventId()) : std::nullopt;
}

bool SessionRoomHall::followProgramme() const
{
    return _parts.config && _parts.config->followProgramme();
}

QCoro::Task<> SessionRoomHall::start()
{
    // The keeper is brought in line with the stored venue first, so what follows acts on the
    // current hall.
    _followSetting();
    // With a hall set but no programme yet, nothing can be shown: a later load is scheduled and
    // the day is shown once it arrives. Without a keeper, _showDay returns at once.
    if (_keeper && !_parts.programme->isLoaded()) {
        _retryLater();
        co_return;
    }
    co_await _showDay();
}

QCoro::Task<> SessionRoomHall::chooseVenue(std::optional<QString> venueId)
{
    const auto config = _parts.config;
    // The stored venue is written before start reads it back, so start builds the keeper for the
    // new choice.
    co_await config->setHallVenueId(config->eventId(), std::move(venueId));
    co_await start();
}

QCoro::Task<> SessionRoomHall::setFollowProgramme(bool on)
{
    const auto config = _parts.config;
    co_await config->setFollowProgramme(on);
    // The running keeper is told directly; the switch does not rebuild it.
    if (_keeper)
        _keeper->setFollowProgramme(on);
    Q_EMIT changed();
}

void SessionRoomHall::operatorActed()
{
    if (_keeper)
        _keeper->operatorActed();
}

void SessionRoomHall::_followSetting()
{
    const auto venue = venueId();
    // An unchanged venue keeps its keeper, so calling start again does not reset what the keeper
    // holds.
    if (venue && _keeper && _keeper->venueId() == *venue)
        return;
    // The bus handlers go first, then the keeper, so none of them reaches a keeper that is being
    // dropped; a pending retry belongs to the old setting and stops with it.
    _mainLinkUp.cancel();
    _mainLinkDown.cancel();
    _keeper.reset();
    _retryTimer.stop();
    if (venue) {
        // Each keeper gets its own HallDownloads.
        auto downloads = std::make_shared<HallDownloads>(_parts.files, _parts.eventBus, HallDownloads::Options{});
        _keeper = std::make_unique<HallKeeper>(*venue, std::move(downloads), _parts.clock);
        const auto keeper = _keeper.get();
        connect(keeper, &HallKeeper::reloadWanted, this, [this] { unawaited(_reloadQuietly(), lcSessionRoomHall); });
        connect(keeper, &HallKeeper::showSession, this, [this](const Session &session) { unawaited(_showSession(session), lcSessionRoomHall); });
        connect(&keeper->status(), &HallStatus::changed, this, &SessionRoomHall::changed);
        // Connections made with the keeper as context end when it is destroyed, so a replaced
        // keeper receives nothing more.
        connect(_parts.topicUpdates.get(), &TopicUpdates::changed, keeper, [this] {
            if (_keeper)
                _keeper->sessionsChanged(_parts.programme->sessions());
        });
        connect(_parts.links.get(), &SessionRoomLinks::timerConnected, keeper, [this] { _tellLinks(); });
        connect(_parts.links.get(), &SessionRoomLinks::timerDisconnected, keeper, [this] { _tellLinks(); });
        if (_parts.eventBus) {
            // Bus handlers are not tied to the keeper, so they are kept as subscriptions and
            // cancelled on every rebuild and in the destructor.
            _mainLinkUp = _parts.eventBus->on<SocketOnConnect>([this](const SocketOnConnect &) { _tellLinks(); });
            _mainLinkDown = _parts.eventBus->on<SocketOnDisconnect>([this](const SocketOnDisconnect &) { _tellLinks(); });
        }
        // Signals report only later changes, so the keeper is given the current follow switch and
        // link state now.
        keeper->setFollowProgramme(followProgramme());
        _tellLinks();
    }
    Q_EMIT changed();
}

QCoro::Task<> SessionRoomHall::_showDay()
{
    const auto keeper = _keeper.get();
    if (!keeper || _parts.programme->sessions().isEmpty())
        co_return;
    // The keeper is given the sessions before its day is read.
    _tellProgramme();
    // Dates are matched by prefix, so a stored date that carries a time after the day still
    // matches.
    const auto day = keeper->day().toString(QStringLiteral("yyyy-MM-dd"));
    const auto &dates = _parts.programme->dates();
    const auto date = std::find_if(dates.cbegin(), dates.cend(), [&](const SessionDate &d) { return d.date.value_or(QString()).startsWith(day); });
    const auto venues = _parts.programme->allVenues();
    const auto venue = std::find_if(venues.cbegin(), venues.cend(), [&](const SessionVenue &v) { return v.venueId == keeper->venueId(); });
    // A missing date or venue shows nothing and gives no note.
    if (date == dates.cend() || venue == venues.cend())
        co_return;
    // Read before the await, while this keeper is certainly the current one.
    const bool today = keeper->dayIsToday();
    co_await _room.showVenueOnDate(*date, *venue);
    if (!today)
        Q_EMIT note(I18n::of().sessionPageHallFirstDay(day));
}

QCoro::Task<> SessionRoomHall::_reloadQuietly()
{
    // A request during a reload only sets the flag: however many arrive, the loop below runs one
    // more time.
    if (_reloading) {
        _reloadAgain = true;
        co_return;
    }
    // The awaited reload may outlast the hall; the guard stops the loop from touching a destroyed
    // object.
    QPointer<SessionRoomHall> guard(this);
    _reloading = true;
    do {
        _reloadAgain = false;
        co_await _reloadOnce();
        if (!guard)
            co_return;
    } while (_reloadAgain);
    _reloading = false;
}

QCoro::Task<> SessionRoomHall::_reloadOnce()
{
    QPointer<SessionRoomHall> guard(this);
    const auto programme = _parts.programme;
    // Taken before the reload, because the reload is what makes the programme loaded.
    const bool first = !programme->isLoaded();
    // From here every applied topic update is also kept, to be applied again to the reload's
    // answer.
    _updatesDuringReload.emplace();
    std::optional<QString> failure;
    try {
        co_await programme->reloadKeepingChoices();
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (!guard)
        co_return;
    // Taking the list also stops collecting, so the updates applied again below are not collected
    // a second time.
    const auto updates = std::exchange(_updatesDuringReload, std::nullopt).value_or(QList<Json>());
    if (failure) {
        // The programme shown stays, and so does the status's time of its load.
        qCWarning(lcSessionRoomHall).noquote() << "the programme was not reloaded:" << *failure;
        // Retries run only while no programme has ever loaded; a failed reload of a loaded
        // programme waits for the keeper's next request.
        if (!programme->isLoaded())
            _retryLater();
        co_return;
    }
    // After a success the next failure starts again from the first, shortest wait.
    _retry.reset();
    // Each update is applied on its own, so one that fails is logged and the rest still apply.
    for (const auto &message : updates) {
        try {
            _parts.topicUpdates->apply(message);
        } catch (...) {
            qCWarning(lcSessionRoomHall).noquote() << "a topic update was not applied again:" << exceptionText(std::current_exception());
        }
    }
    // Only the first load announces the programme and shows the day; later reloads only refresh
    // the keeper.
    if (first) {
        Q_EMIT programmeArrived();
        co_await _showDay();
        if (!guard)
            co_return;
    }
    _tellProgramme();
    Q_EMIT changed();
}

QCoro::Task<> SessionRoomHall::_showSession(Session session)
{
    QPointer<SessionRoomHall> guard(this);
    const auto &dates = _parts.programme->dates();
    // The date is found by exact equality; when it is missing, the session is still selected
    // without changing the page.
    const auto date = std::find_if(dates.cbegin(), dates.cend(), [&](const SessionDate &d) { return d.date == session.date.date; });
    if (date != dates.cend()) {
        co_await _room.showVenueOnDate(*date, session.venue);
        if (!guard)
            co_return;
    }
    co_await _room.selectSession(std::move(session));
}

void SessionRoomHall::_retryLater()
{
    // A wait already running is not restarted, so several failures during one wait advance the
    // schedule only once.
    if (!_retryTimer.isActive())
        _retryTimer.start(_retry.nextWait());
}

void SessionRoomHall::_tellLinks()
{
    // A link counts as up only when the helper, its socket and the socket's connected state all
    // say so; a missing timer link counts as down.
    const auto connected = [](const std::shared_ptr<SocketHelper> &link) { return link && link->socket && link->socket->isConnected(); };
    if (_keeper)
        _keeper->linksChanged(connected(_parts.mainLink), connected(_parts.links->timer()));
}

void SessionRoomHall::_tellProgramme()
{
    // The keeper gets the sessions together with the time the programme has been offline since.
    if (_keeper)
        _keeper->programmeLoaded(_parts.programme->sessions(), _parts.programme->offlineSince());
}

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

Q_LOGGING_CATEGORY(lcSessionRoomHall, "SessionRoomHall")

SessionRoomHall::SessionRoomHall(Parts parts, Room &room)
    : _parts(std::move(parts))
    , _room(room)
{
}

SessionRoomHall::~SessionRoomHall() = default;

std::optional<QString> SessionRoomHall::venueId() const
{
    return _parts.config ? _parts.config->hallVenueId(_parts.config->eventId()) : std::nullopt;
}

bool SessionRoomHall::followProgramme() const
{
    return _parts.config && _parts.config->followProgramme();
}

QCoro::Task<> SessionRoomHall::start()
{
    _followSetting();
    co_await _showDay();
}

QCoro::Task<> SessionRoomHall::chooseVenue(std::optional<QString> venueId)
{
    const auto config = _parts.config;
    co_await config->setHallVenueId(config->eventId(), std::move(venueId));
    co_await start();
}

QCoro::Task<> SessionRoomHall::setFollowProgramme(bool on)
{
    const auto config = _parts.config;
    co_await config->setFollowProgramme(on);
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
    if (venue && _keeper && _keeper->venueId() == *venue)
        return;
    _mainLinkUp.cancel();
    _mainLinkDown.cancel();
    _keeper.reset();
    if (venue) {
        auto downloads = std::make_shared<HallDownloads>(_parts.files, _parts.eventBus, HallDownloads::Options{});
        _keeper = std::make_unique<HallKeeper>(*venue, std::move(downloads), _parts.clock);
        const auto keeper = _keeper.get();
        connect(keeper, &HallKeeper::reloadWanted, this, [this] { unawaited(_reloadQuietly(), lcSessionRoomHall); });
        connect(keeper, &HallKeeper::showSession, this, [this](const Session &session) { unawaited(_room.selectSession(session), lcSessionRoomHall); });
        connect(&keeper->status(), &HallStatus::changed, this, &SessionRoomHall::changed);
        connect(_parts.topicUpdates.get(), &TopicUpdates::changed, keeper, [this] { _tellProgramme(); });
        connect(_parts.links.get(), &SessionRoomLinks::timerConnected, keeper, [this] { _tellLinks(); });
        connect(_parts.links.get(), &SessionRoomLinks::timerDisconnected, keeper, [this] { _tellLinks(); });
        if (_parts.eventBus) {
            _mainLinkUp = _parts.eventBus->on<SocketOnConnect>([this](const SocketOnConnect &) { _tellLinks(); });
            _mainLinkDown = _parts.eventBus->on<SocketOnDisconnect>([this](const SocketOnDisconnect &) { _tellLinks(); });
        }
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
    _tellProgramme();
    const auto day = keeper->day().toString(QStringLiteral("yyyy-MM-dd"));
    const auto &dates = _parts.programme->dates();
    const auto date = std::find_if(dates.cbegin(), dates.cend(), [&](const SessionDate &d) { return d.date.value_or(QString()).startsWith(day); });
    const auto venues = _parts.programme->allVenues();
    const auto venue = std::find_if(venues.cbegin(), venues.cend(), [&](const SessionVenue &v) { return v.venueId == keeper->venueId(); });
    if (date == dates.cend() || venue == venues.cend())
        co_return;
    const bool today = keeper->dayIsToday();
    co_await _room.showVenueOnDate(*date, *venue);
    if (!today)
        Q_EMIT note(I18n::of().sessionPageHallFirstDay(day));
}

QCoro::Task<> SessionRoomHall::_reloadQuietly()
{
    try {
        const auto programme = _parts.programme;
        co_await programme->reloadKeepingChoices();
        _tellProgramme();
        Q_EMIT changed();
    } catch (...) {
        qCWarning(lcSessionRoomHall).noquote() << "the programme was not reloaded:" << exceptionText(std::current_exception());
    }
}

void SessionRoomHall::_tellLinks()
{
    const auto connected = [](const std::shared_ptr<SocketHelper> &link) { return link && link->socket && link->socket->isConnected(); };
    if (_keeper)
        _keeper->linksChanged(connected(_parts.mainLink), connected(_parts.links->timer()));
}

void SessionRoomHall::_tellProgramme()
{
    if (_keeper)
        _keeper->programmeLoaded(_parts.programme->sessions(), _parts.programme->offlineSince());
}

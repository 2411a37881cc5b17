#include "room_membership.h"

#include "nv_exception/nv_exception.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMembershipFollow, "RoomMembership>follow")
Q_LOGGING_CATEGORY(lcMembershipLeave, "RoomMembership>leave")

namespace {

// The rooms a link is in, or will be once the server has answered a join still under way: a room
// joined a moment ago is left too.
QStringList roomsToLeave(const SocketHelper &link, const std::optional<QString> &asked)
{
    auto rooms = link.joinedRooms;
    if (asked && !rooms.contains(*asked))
        rooms << *asked;
    return rooms;
}

} // namespace

RoomMembership::RoomMembership(std::shared_ptr<SocketHelper> mainLink, std::shared_ptr<SocketHelper> timerLink,
                               std::shared_ptr<EventBus> eventBus, SocketHelper::DeviceUUIDSource device)
    : _mainLink(std::move(mainLink))
    , _timerLink(std::move(timerLink))
    , _eventBus(std::move(eventBus))
    , _device(std::move(device))
{
}

RoomMembership::~RoomMembership()
{
    _mainLinkCreated.cancel();
}

void RoomMembership::follow()
{
    _addHandler();
}

void RoomMembership::_addHandler()
{
    std::weak_ptr<RoomMembership> weak = shared_from_this();
    if (_eventBus && !_mainLinkCreated.isActive()) {
        _mainLinkCreated = _eventBus->on<SocketOnConnect>([weak](const SocketOnConnect &) {
            if (const auto membership = weak.lock())
                membership->_onMainLinkCreated();
        });
    }
    SocketHelper::addHandler(_mainLink->onConnectHandlers, rejoinHandler, [weak](const Json &) {
        if (const auto membership = weak.lock())
            membership->_rejoinMainRoom();
    });
}

void RoomMembership::_rejoinMainRoom()
{
    if (_left)
        return;
    // The server forgot the rooms with the connection: the room is joined again, once. A join
    // asked for while the link was down is still on its way: the link sends it now.
    _mainLink->joinedRooms.clear();
    if (_mainRoom && _mainRoomSent)
        _mainLink->roomJoin({*_mainRoom});
    _mainRoomSent = true;
    Q_EMIT mainLinkConnected();
}

void RoomMembership::_onMainLinkCreated()
{
    // The top bar makes the main link anew on every refresh, and a new link has none of this
    // membership's handlers: it is added again and does now what it would have done on connecting.
    // A link that only reconnected still has it, and it has done that.
    const auto &handlers = _mainLink->onConnectHandlers;
    const bool present = std::any_of(handlers.begin(), handlers.end(), [](const SocketHandler &handler) { return handler.key == rejoinHandler; });
    if (present || _left || !_mainLink->socket || !_mainLink->socket->isConnected())
        return;
    qCInfo(lcMembershipFollow) << "main link made anew: its handler is added and the room joined again";
    _addHandler();
    // Its join went out on the old link, if at all.
    _mainRoomSent = true;
    _rejoinMainRoom();
}

void RoomMembership::joinRoom(const QString &name)
{
    leaveRooms();
    joinMainRoom(name);
}

void RoomMembership::joinVenue(const QString &name)
{
    joinRoom(name);
    _timerRoom = name;
    _timerRoomSent = _isTimerConnected();
    _timerLink->roomJoin({name}, _timerJoinData());
}

void RoomMembership::leaveRooms()
{
    if (const auto rooms = roomsToLeave(*_mainLink, std::exchange(_mainRoom, std::nullopt)); !rooms.isEmpty())
        _mainLink->roomLeave(rooms);
    // A timer link that never opened has no rooms to leave.
    const auto timerRooms = roomsToLeave(*_timerLink, std::exchange(_timerRoom, std::nullopt));
    if (_timerLink->socket && !timerRooms.isEmpty())
        _timerLink->roomLeave(timerRooms);
}

void RoomMembership::joinMainRoom(std::optional<QString> name)
{
    if (!name)
        return;
    _mainRoom = name;
    // A link without a socket holds nothing for its connection: the on-connect handler joins.
    _mainRoomSent = !_mainLink->socket || _mainLink->socket->isConnected();
    _mainLink->roomJoin({*name});
}

void RoomMembership::timerLinkConnected()
{
    // A join asked for while the link was down is still on its way: the link sends it now.
    _timerLink->joinedRooms.clear();
    if (_timerRoom && _timerRoomSent && !_left)
        _timerLink->roomJoin({*_timerRoom}, _timerJoinData());
    _timerRoomSent = true;
}

void RoomMembership::leave()
{
    _left = true;
    _mainLinkCreated.cancel();
    try {
        if (_mainLink->socket) {
            leaveRooms();
        } else if (const auto rooms = roomsToLeave(*_timerLink, _timerRoom); _timerLink->socket && !rooms.isEmpty()) {
            _timerLink->roomLeave(rooms);
        }
    } catch (...) {
        qCWarning(lcMembershipLeave).noquote() << exceptionText(std::current_exception());
    }
    SocketHelper::removeHandler(_mainLink->onConnectHandlers, rejoinHandler);
}

bool RoomMembership::_isTimerConnected() const
{
    return _timerLink->socket && _timerLink->socket->isConnected();
}

Json RoomMembership::_timerJoinData() const
{
    const auto uuid = _device ? _device() : std::nullopt;
    return Json{{"deviceUUID", uuid ? Json(uuid->toStdString()) : Json()}};
}

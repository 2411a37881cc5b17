#pragma once

#include "nv_event_bus/event_bus.h"
#include "nv_json/json.h"
#include "nv_socket_api/socket_helper.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// Which room this client is in on the main link and on the timer link, and keeping it so: a
// venue's room on both links, or another room (the Speaker Ready Room) on the main link only.
// A room is joined again after a reconnection of its link, and when the main link is made anew
// (the top bar makes a new one on every refresh). Owned by the session room's view model; it knows
// nothing of the programme or of screens.
//
// The links' joinedRooms follow the servers' answers; the rooms asked for are kept here, so that a
// room still on its way is left too.
class RoomMembership : public QObject, public std::enable_shared_from_this<RoomMembership> {
    Q_OBJECT

public:
    // The key of its handler among the main link's on-connect handlers.
    static inline const QString rejoinHandler = QStringLiteral("RoomMembership.rejoin");

    // `device` gives the device UUID the timer server is told at each join.
    RoomMembership(std::shared_ptr<SocketHelper> mainLink, std::shared_ptr<SocketHelper> timerLink, std::shared_ptr<EventBus> eventBus,
                   SocketHelper::DeviceUUIDSource device);
    ~RoomMembership() override;

    // Follows the main link's connections and its replacement by a new link, once.
    void follow();
    // Leaves every room, then joins `name` on the main link.
    void joinRoom(const QString &name);
    // Leaves every room, then joins the venue's room `name` on both links.
    void joinVenue(const QString &name);
    // Leaves every room on both links (a timer link that never opened has none).
    void leaveRooms();
    // Joins `name` on the main link (a link without a socket joins once it connects).
    void joinMainRoom(std::optional<QString> name);
    // The timer link connected: the timer server forgot its rooms, the venue's room is joined again.
    void timerLinkConnected();
    // The owner goes: the rooms are left and the main link is no longer followed.
    void leave();

    const std::optional<QString> &mainRoom() const { return _mainRoom; }
    // The venue's room on the timer link, while one is asked for.
    const std::optional<QString> &timerRoom() const { return _timerRoom; }

Q_SIGNALS:
    // The main link connected again, or was made anew, and the room was asked for again: what was
    // sent while it was down is to be fetched now.
    void mainLinkConnected();

private:
    void _addHandler();
    void _rejoinMainRoom();
    void _onMainLinkCreated();
    bool _isTimerConnected() const;
    Json _timerJoinData() const;

    std::shared_ptr<SocketHelper> _mainLink;
    std::shared_ptr<SocketHelper> _timerLink;
    std::shared_ptr<EventBus> _eventBus;
    SocketHelper::DeviceUUIDSource _device;
    EventBus::Subscription _mainLinkCreated;
    std::optional<QString> _mainRoom;
    std::optional<QString> _timerRoom;
    // Whether the join of that room went out on a connection (else the link holds it until it
    // connects): only a room the server knew is joined again after a reconnection.
    bool _mainRoomSent = false;
    bool _timerRoomSent = false;
    bool _left = false;
};

/*
 * Sends speaker-timer commands to the chosen venue's room on the timer link. `_send` refuses at
 * once when the link is down or no room is chosen, and otherwise queues the command with a join
 * deadline. `_sendPending` sends queued commands in order once the room is joined, drops those
 * whose link fell, room changed or deadline passed, and emits one `refused` per pass; a 50 ms
 * timer repeats that pass while commands wait.
 */
#include "timer_control.h"

#include "i18n/i18n.h"
#include "nv_exception/nv_exception.h"
#include "nv_socket_api/socket_helper.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTimerControlSend, "TimerControl>send")

TimerControl::TimerControl(std::shared_ptr<SocketHelper> timerLink, RoomSource room)
    : _link(std::move(timerLink))
    , _room(std::move(room))
{
    // Waiting commands look again at this pace; the link announces no join.
    _joinWait.setInterval(50);
    connect(&_joinWait, &QTimer::timeout, this, &TimerControl::_sendPending);
}

bool TimerControl::isConnected() const
{
    return _link->socket && _link->socket->isConnected();
}

void TimerControl::cancel()
{
    // Commands dropped here are not reported as refused.
    _pending.clear();
    _joinWait.stop();
}

void TimerControl::_send(const QString &event, Json payload)
{
    if (!isConnected()) {
        qCWarning(lcTimerControlSend).noquote() << event << "not sent: the timer link is not connected";
        Q_EMIT refused(I18n::of().sessionPageTimerNotConnected());
        return;
    }
    const auto room = _room ? _room() : std::nullopt;
    if (!room) {
        qCWarning(lcTimerControlSend).noquote() << event << "not sent: no venue's room";
        Q_EMIT refused(I18n::of().sessionPageTimerNoRoom());
        return;
    }
    // The deadline starts now, so a command waits at most `joinWait` for the server to confirm the
    // join.
    _pending.append({*room, event, std::move(payload), QDeadlineTimer(joinWait)});
    // Tried at once, so a command for a room already joined goes out without waiting for the
    // timer.
    _sendPending();
}

void TimerControl::_sendPending()
{
    std::optional<QString> failedRoom;
    bool disconnected = false;
    const auto room = _room ? _room() : std::nullopt;
    while (!_pending.isEmpty()) {
        // A copy, since the first entry is removed once handled.
        const auto command = _pending.first();
        if (isConnected() && room == command.room && _link->joinedRooms.contains(command.room)) {
            SocketNotificationPayload notification;
            notification.destinations = {command.room};
            notification.payload = command.payload;
            notification.socketEvent = command.event;
            // A failed send is only logged; the command is removed like a sent one and nothing is
            // refused.
            try {
                _link->notification(std::move(notification));
            } catch (...) {
                qCWarning(lcTimerControlSend).noquote() << exceptionText(std::current_exception());
            }
        } else if (!isConnected()) {
            // Once the link is down every remaining command takes this branch, so the whole queue
            // empties in this pass.
            disconnected = true;
            qCWarning(lcTimerControlSend).noquote() << command.event << "not sent: the timer link is not connected";
        } else if (room != command.room || command.deadline.hasExpired()) {
            // Another venue was chosen meanwhile, or the server did not confirm the join in time.
            failedRoom = command.room;
            qCWarning(lcTimerControlSend).noquote() << command.event << "not sent: the room" << command.room << "was not joined";
        } else {
            break; // the commands after it wait too: they go out in the order they were given
        }
        _pending.removeFirst();
    }
    if (_pending.isEmpty())
        _joinWait.stop();
    else if (!_joinWait.isActive())
        _joinWait.start();
    if (!disconnected && !failedRoom)
        return;
    // One message per pass however many were dropped: a lost link outranks a room not joined, and
    // the room named is the last one dropped.
    Q_EMIT refused(disconnected ? I18n::of().sessionPageTimerNotConnected() : I18n::of().sessionPageTimerRoomNotJoined(*failedRoom));
}

void TimerControl::start(int presentationMinutes, int questionMinutes)
{
    // Minutes become seconds: start(20, 5) sends "presenter" [1200, 300].
    _send(updateEvent, Json{{"running", true}, {"presenter", Json::array({presentationMinutes * 60, questionMinutes * 60})}});
}

void TimerControl::reset(int presentationMinutes, int questionMinutes)
{
    _send(updateEvent, Json{{"running", false}, {"presenter", Json::array({presentationMinutes * 60, questionMinutes * 60})}});
}

void TimerControl::stop()
{
    // Without durations, only the running state changes.
    _send(updateEvent, Json{{"running", false}});
}

void TimerControl::recover()
{
    _send(updateEvent, Json{{"running", true}});
}

void TimerControl::startBlink()
{
    _send(blinkEvent, Json{{"blinking", 99}});
}

void TimerControl::stopBlink()
{
    _send(blinkEvent, Json{{"blinking", 0}});
}

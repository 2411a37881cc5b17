#pragma once

#include "nv_json/json.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class SocketHelper;

// The hall's speaker timer: the six commands of its buttons, sent on the timer link to the room of
// the chosen venue, and whether that link is up. A command is refused while the link is down (one
// replayed later would be wrong) or while no venue is chosen; the server relays only to rooms the
// link has joined, so a command waits up to `joinWait` for the join of the venue's room to be
// confirmed (right after the venue was chosen or the link reconnected), in the order given.
// Owned by the session room's view model; it needs only the timer link and the chosen venue's room.
class TimerControl : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds joinWait{5};
    static inline const QString updateEvent = QStringLiteral("com.norvake.timer:update");
    static inline const QString blinkEvent = QStringLiteral("com.norvake.timer:blink");
    // The room of the chosen venue on the timer link; none without a venue.
    using RoomSource = std::function<std::optional<QString>()>;

    TimerControl(std::shared_ptr<SocketHelper> timerLink, RoomSource room);

    void start(int presentationMinutes, int questionMinutes);
    void reset(int presentationMinutes, int questionMinutes);
    void stop();
    void recover();
    void startBlink();
    void stopBlink();
    bool isConnected() const;
    // The owner goes: waiting commands are dropped.
    void cancel();

Q_SIGNALS:
    // A command was not sent; `text` says why, for the operator.
    void refused(const QString &text);

private:
    void _send(const QString &event, Json payload);
    // Sends the waiting commands whose room is joined now, in order; fails those that can no
    // longer go out.
    void _sendPending();

    struct Command {
        QString room;
        QString event;
        Json payload;
        QDeadlineTimer deadline;
    };

    std::shared_ptr<SocketHelper> _link;
    RoomSource _room;
    QList<Command> _pending;
    QTimer _joinWait;
};

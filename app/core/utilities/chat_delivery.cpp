/*
 * Tracks one notification's acknowledgement in a shared Pending record that four sources can
 * settle: the timer, the socket's disconnect, the socket's destruction and the acknowledgement.
 * settle() takes `done` out with std::exchange before calling it, so only the first source reports
 * and later ones return at once. inFlight() is a function-local static set of ids shared by the
 * whole process.
 */
#include "chat_delivery.h"

#include "nv_socket_api/socket_helper.h"

#include <QTimer>

#include <memory>

namespace {

struct Pending {
    ChatDelivery::Done done;
    QTimer timer;
    QMetaObject::Connection lost;
    QMetaObject::Connection gone;

    void settle(std::optional<SocketApiResponse> response)
    {
        if (!done)
            return;
        // The timer and both connections are dropped before `finish` runs, so nothing can settle
        // again during or after it.
        timer.stop();
        QObject::disconnect(lost);
        QObject::disconnect(gone);
        // `done` is taken out before the call, so a settle that re-enters from `finish` finds it
        // empty.
        const auto finish = std::exchange(done, {});
        finish(std::move(response));
    }
};

} // namespace

QSet<QString> &ChatDelivery::inFlight()
{
    static QSet<QString> ids;
    return ids;
}

void ChatDelivery::send(SocketHelper &link, SocketNotificationPayload notification, std::chrono::milliseconds timeout, Done done)
{
    auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);
    pending->timer.setSingleShot(true);
    // The callbacks hold the state, so it lives until the last of them has gone.
    QObject::connect(&pending->timer, &QTimer::timeout, &pending->timer, [weak = std::weak_ptr<Pending>(pending)] {
        if (const auto state = weak.lock())
            state->settle(std::nullopt);
    });
    auto *socket = link.socket.get();
    // Settling disconnects the callback that runs it: the state is held on the stack meanwhile.
    pending->lost = QObject::connect(socket, &SocketIoClient::disconnected, socket, [pending](const QString &) {
        const auto hold = pending;
        hold->settle(std::nullopt);
    });
    pending->gone = QObject::connect(socket, &QObject::destroyed, socket, [pending] {
        const auto hold = pending;
        hold->settle(std::nullopt);
    });
    // The timer starts before the notification is sent, so the timeout covers the whole wait.
    pending->timer.start(timeout);
    link.notification(std::move(notification), [pending](const SocketApiResponse &response) {
        const auto hold = pending;
        hold->settle(response);
    });
}

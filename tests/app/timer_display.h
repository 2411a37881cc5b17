/*
 * Opens its own link to the timer server under the device name "display", records each "update"
 * and "blink" event with its name in arrival order, and asks to join one room; joined() tells
 * whether the link has recorded any joined room yet.
 */
#pragma once

// A timer display: its own link to the timer server, in one room, recording what arrives.

#include "nv_socket_api/socket_helper.h"
#include "support/run_task.h"
#include "support/server_link.h"

struct TimerDisplay {
    SocketHelper link{[] { return std::optional<QString>(QStringLiteral("display")); }};
    QList<std::pair<QString, Json>> received;

    TimerDisplay(const ServerLink &server, const QString &room)
    {
        link.tokenSource = server.tokenSource;
        runTask(link.initSocket(QStringLiteral("display"), QStringLiteral("com.norvake.timer"), server.address, {}));
        for (const auto event : {"update", "blink"}) {
            const auto name = QString::fromLatin1(event);
            link.on(name, [this, name](const Json &value) { received.append({name, value}); });
        }
        link.roomJoin({room});
    }
    bool joined() const { return !link.joinedRooms.isEmpty(); }
};

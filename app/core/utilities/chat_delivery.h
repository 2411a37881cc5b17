#pragma once

#include "nv_socket_api/socket_api_response.h"
#include "nv_socket_api/socket_notification_payload.h"

#include <chrono>
#include <functional>
#include <optional>

#include <QSet>
#include <QString>

class SocketHelper;

// Sends one notification and reports, exactly once, how it ended: the server's acknowledgement, or
// none when no acknowledgement came within `timeout` or the connection it went out on was lost or
// closed first. An acknowledgement after that is ignored: the server does not answer on a new
// connection what was asked on an old one, so waiting longer could only leave a message pending.
namespace ChatDelivery {
inline constexpr std::chrono::milliseconds defaultTimeout{10000};
using Done = std::function<void(std::optional<SocketApiResponse>)>;
// The link must have a connected socket.
// The ids of the messages waiting for their acknowledgement, in this process.
QSet<QString> &inFlight();
void send(SocketHelper &link, SocketNotificationPayload notification, std::chrono::milliseconds timeout, Done done);
} // namespace ChatDelivery

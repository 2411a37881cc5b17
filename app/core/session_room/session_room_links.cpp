/*
 * Makes the hall's timer and panel links for this device, each with its own fresh-token wrapper
 * over the shared token source. `open` starts the timer link first and the panel link only when a
 * kiosk address is given; the destructor disposes whichever link got a socket.
 */
#include "session_room_links.h"

#include "core/models/stavo.h"
#include "nv_network_client/fresh_access_token.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcLinksOpen, "SessionRoomLinks>open")

SessionRoomLinks::SessionRoomLinks(SocketHelper::DeviceUUIDSource device, std::shared_ptr<AccessTokenSource> accessTokens)
    : _timer(std::make_shared<SocketHelper>(device))
    , _panel(std::make_shared<SocketHelper>(device))
{
    for (const auto &link : {_timer, _panel})
        link->tokenSource = freshAccessTokens(accessTokens);
}

SessionRoomLinks::~SessionRoomLinks()
{
    // Whoever listened goes with this owner: closing announces nothing.
    blockSignals(true);
    for (const auto &link : {_timer, _panel}) {
        // Only a link that got a socket is disposed; one never opened is left as it is.
        if (link->socket)
            link->dispose();
    }
}

QCoro::Task<> SessionRoomLinks::open(std::shared_ptr<const Stavo> stavo, std::optional<QString> kioskAddress)
{
    auto self = shared_from_this();
    const auto eventNamespace = stavo && stavo->appSetting ? stavo->appSetting->timerNamespace : std::nullopt;
    const auto address = stavo && stavo->endpoint ? stavo->endpoint->timerSocketUrl : std::nullopt;
    // The callbacks can outlive this object; the guarded pointer makes them do nothing once it is
    // gone.
    QPointer<SessionRoomLinks> links(this);
    SocketHelper::InitOptions timerOptions;
    timerOptions.onConnect = [links](const Json &) {
        if (links)
            Q_EMIT links->timerConnected();
    };
    timerOptions.onDisconnect = [links](const Json &) {
        if (links)
            Q_EMIT links->timerDisconnected();
    };
    const auto timer = _timer;
    // Awaited first: if it throws, the panel link is never opened.
    co_await timer->initSocket(QStringLiteral("timer"), eventNamespace, address, std::move(timerOptions));
    if (!kioskAddress) {
        qCInfo(lcLinksOpen) << "no kiosk socket address: the panel link is not opened";
        co_return;
    }
    const auto panel = _panel;
    // Default options: the panel link reports no connection or disconnection to this object.
    SocketHelper::InitOptions panelOptions;
    co_await panel->initSocket(QStringLiteral("panel"), kioskNamespace, kioskAddress, std::move(panelOptions));
}

void SessionRoomLinks::closeTimer()
{
    if (_timer->socket)
        _timer->dispose();
}

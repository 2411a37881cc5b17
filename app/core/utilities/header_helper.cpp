/*
 * Rebuilds the main socket link and keeps the status bar in step with it. initSocketAndStatusBar
 * closes the link, stops with an error status when no event id is set, then reopens it with the
 * event's namespace and stored socket address. It wires the link's connect, disconnect and error
 * callbacks to the status bar and routes "chat" events to the chat store. message builds the bar's
 * text from the server address, event id, storage engine, target folder and device id.
 */
#include "header_helper.h"

#include "chat_helper.h"
#include "core/models/stavo.h"
#include "i18n/i18n.h"
#include "nv_app_config/app_config_service.h"
#include "nv_event_bus/event_bus.h"
#include "nv_network_client/fresh_access_token.h"
#include "nv_socket_api/socket_helper.h"
#include "nv_status_bar/nv_status_bar_helper.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHeader, "HeaderHelper>initSocketAndStatusBar")

HeaderHelper::HeaderHelper(Services services)
    : _services(std::move(services))
{
}

QString HeaderHelper::message(bool connected) const
{
    const auto server = _services.mainLink->url.value_or(QString());
    if (!connected)
        return I18n::of().socketStatusHeaderNotConnected(server);
    const auto &stavo = *_services.stavo;
    const auto engine = stavo.storage ? stavo.storage->engine : QString();
    const auto &config = *_services.config;
    return I18n::of().socketStatusHeaderConnected(config.eventId(), server, engine, stavo.getTargetFolder(),
                                                  config.deviceUUID().value_or(QString()));
}

void HeaderHelper::_closeMainLink()
{
    try {
        _services.mainLink->dispose();
    } catch (...) {
        // A failure to close the old link is only logged, so reopening still goes ahead.
        qCInfo(lcHeader).noquote() << exceptionText(std::current_exception());
    }
}

void HeaderHelper::_showLink(bool connected)
{
    _services.statusBar->changeStatus(connected ? NvStatus::NORMAL : NvStatus::ABNOMAL, message(connected));
}

QCoro::Task<> HeaderHelper::initSocketAndStatusBar()
{
    // Held in the coroutine frame so the helper stays alive across the co_await below.
    auto self = shared_from_this();
    const auto link = _services.mainLink;
    // Closing comes before the event-id check, so with no id the old link stays closed.
    _closeMainLink();
    if (_services.config->eventId().isEmpty()) {
        _services.statusBar->changeStatus(NvStatus::ABNOMAL, QStringLiteral("Please input eventID to use"));
        co_return;
    }
    const auto &appSetting = _services.stavo->appSetting;
    const auto eventNamespace = appSetting ? appSetting->namespace_ : std::nullopt;
    // Copied from the configuration when the event was taken up; the main link's one address.
    const auto socketUrl = _services.config->socketUrl();
    std::weak_ptr<HeaderHelper> weak = self;
    // The callbacks hold only a weak reference; once the helper is gone they do nothing.
    const auto show = [weak](bool connected) {
        return [weak, connected](const Json &) {
            if (const auto header = weak.lock())
                header->_showLink(connected);
        };
    };
    SocketHelper::InitOptions options;
    options.eventBus = _services.eventBus;
    options.onConnect = show(true);
    options.onDisconnect = show(false);
    options.onError = show(false);
    // A failed attempt is shown as a lost link is: the bar must not stay green.
    options.onConnectError = show(false);
    // Asked at every connection attempt, of the sign-in current at that moment.
    link->tokenSource = freshAccessTokens(_services.accessTokens);
    co_await link->initSocket(QStringLiteral("SocketStatusHeaderViewMdl"), eventNamespace, socketUrl, std::move(options));
    // Any earlier "chat" handler is removed first, so repeated refreshes do not deliver each chat
    // twice.
    link->off(QStringLiteral("chat"));
    const auto chats = _services.chats;
    link->on(QStringLiteral("chat"), [chats](const Json &value) { chats->processChat(value); }, true);
}

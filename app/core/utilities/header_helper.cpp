#include "header_helper.h"

#include "auth_helper.h"
#include "base_and_locator/locator.h"
#include "chat_helper.h"
#include "core/models/stavo.h"
#include "i18n/i18n.h"
#include "nv_app_config/app_config_service.h"
#include "nv_event_bus/event_bus.h"
#include "nv_network_client/fresh_access_token.h"
#include "nv_socket_api/socket_helper.h"
#include "nv_status_bar/nv_status_bar_helper.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHeader, "headerHelper.initSocketAndStatusBar")

namespace {

void closeMainLink(SocketHelper &link)
{
    try {
        link.dispose();
    } catch (...) {
        qCInfo(lcHeader).noquote() << exceptionText(std::current_exception());
    }
}

void setStatus(NvStatus status, QString message)
{
    locate<NvStatusBarHelper>()->changeStatus(status, std::move(message));
}

} // namespace

QString HeaderHelper::message(bool connected)
{
    const auto link = locate<SocketHelper>();
    const auto server = link->url.value_or(QString());
    if (!connected)
        return I18n::of().socketStatusHeaderNotConnected(server);
    const auto stavo = locate<Stavo>();
    const auto engine = stavo->storage ? stavo->storage->engine : QString();
    const auto config = locate<AppConfigService>();
    return I18n::of().socketStatusHeaderConnected(config->eventId(), server, engine, stavo->getTargetFolder(),
                                                  config->deviceUUID().value_or(QString()));
}

QCoro::Task<> HeaderHelper::initSocketAndStatusBar()
{
    const auto link = locate<SocketHelper>();
    closeMainLink(*link);
    const auto config = locate<AppConfigService>();
    if (config->eventId().isEmpty()) {
        setStatus(NvStatus::ABNOMAL, QStringLiteral("Please input eventID to use"));
        co_return;
    }
    const auto stavo = locate<Stavo>();
    const auto eventNamespace = stavo->appSetting ? stavo->appSetting->namespace_ : std::nullopt;
    // Copied from the configuration when the event was taken up; the main link's one address.
    const auto socketUrl = config->socketUrl();
    SocketHelper::InitOptions options;
    options.eventBus = locate<EventBus>();
    options.onConnect = [](const Json &) { setStatus(NvStatus::NORMAL, message(true)); };
    options.onDisconnect = [](const Json &) { setStatus(NvStatus::ABNOMAL, message(false)); };
    options.onError = [](const Json &) { setStatus(NvStatus::ABNOMAL, message(false)); };
    // A failed attempt is shown as a lost link is: the bar must not stay green.
    options.onConnectError = [](const Json &) { setStatus(NvStatus::ABNOMAL, message(false)); };
    // Asked at every connection attempt, of the sign-in current at that moment.
    link->tokenSource = freshAccessTokens(locate<AuthHelper>());
    co_await link->initSocket(QStringLiteral("SocketStatusHeaderViewMdl"), eventNamespace, socketUrl, std::move(options));
    link->off(QStringLiteral("chat"));
    const auto chats = locate<ChatHelper>();
    link->on(QStringLiteral("chat"), [chats](const Json &value) { chats->processChat(value); }, true);
}

#include "header_helper.h"

#include "auth_helper.h"
#include "base_and_locator/locator.h"
#include "chat_helper.h"
#include "core/models/stavo.h"
#include "i18n/i18n.h"
#include "nv_app_config/app_config_service.h"
#include "nv_event_bus/event_bus.h"
#include "nv_oauth/windows_oauth_helper.h"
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

// The operator's access token for the main link, renewed when it has expired. Asked at every
// connection attempt, from the sign-in service of the event current at that moment.
QCoro::Task<QString> operatorAccessToken()
{
    const auto oauth = locate<AuthHelper>()->oauth();
    if (!oauth)
        throw ExceptionNotLogin();
    try {
        co_return co_await oauth->getAccessToken();
    } catch (const ExceptionTokenExpired &) {
    }
    co_return co_await oauth->renew();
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
    return I18n::of().socketStatusHeaderConnected(config->readText(QStringLiteral("eventID")), server, engine, stavo->getTargetFolder(),
                                                  config->readText(QStringLiteral("_deviceUUID")));
}

QCoro::Task<> HeaderHelper::initSocketAndStatusBar()
{
    const auto link = locate<SocketHelper>();
    closeMainLink(*link);
    if (locate<AppConfigService>()->readText(QStringLiteral("eventID")).isEmpty()) {
        setStatus(NvStatus::ABNOMAL, QStringLiteral("Please input eventID to use"));
        co_return;
    }
    const auto stavo = locate<Stavo>();
    const auto eventNamespace = stavo->appSetting ? stavo->appSetting->namespace_ : std::nullopt;
    const auto socketUrl = stavo->endpoint ? stavo->endpoint->socketUrl : std::nullopt;
    SocketHelper::InitOptions options;
    options.eventBus = locate<EventBus>();
    options.onConnect = [](const Json &) { setStatus(NvStatus::NORMAL, message(true)); };
    options.onDisconnect = [](const Json &) { setStatus(NvStatus::ABNOMAL, message(false)); };
    options.onError = [](const Json &) { setStatus(NvStatus::ABNOMAL, message(false)); };
    link->tokenSource = operatorAccessToken;
    co_await link->initSocket(QStringLiteral("SocketStatusHeaderViewMdl"), eventNamespace, socketUrl, std::move(options));
    link->off(QStringLiteral("chat"));
    link->on(QStringLiteral("chat"), &ChatHelper::processChat, true);
}

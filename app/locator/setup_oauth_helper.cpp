#include "setup_oauth_helper.h"

#include "base_and_locator/setup.h"
#include "core/models/stavo.h"
#include "core/utilities/auth_helper.h"
#include "nv_oauth/oauth_strategy_factory.h"

namespace {

QString text(const Json &map, const char *key)
{
    const auto it = map.is_object() ? map.find(key) : map.end();
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

std::optional<QString> optionalText(const Json &map, const char *key)
{
    const auto it = map.is_object() ? map.find(key) : map.end();
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QStringList scopes(const Json &config)
{
    const auto it = config.find("OAUTH_SCOPES");
    if (it == config.end() || !it->is_array())
        throw NvException(QStringLiteral("OAUTH_SCOPES must be a list"));
    QStringList list;
    for (const auto &scope : *it)
        list << QString::fromStdString(scope.get<std::string>());
    return list;
}

} // namespace

QCoro::Task<> setupOAuthHelper(Json config, bool reSet)
{
    std::function<std::shared_ptr<AuthHelper>()> build = [config] {
        const auto endpoint = locate<Stavo>()->endpoint.value_or(StavoEndpoint());
        const auto windows = config.value("windows", Json::object());
        OAuthStrategyFactory::Settings settings{
            .authorizationUrl = endpoint.authorizationUrl.value_or(QString()),
            .clientId = text(windows, "OAUTH_CLIENT_ID"),
            .clientSecret = text(windows, "OAUTH_CLIENT_SECRET"),
            .deviceUUID = optionalText(config, "_deviceUUID"),
            .logoutUrl = endpoint.logoutUrl.value_or(QString()),
            .redirectUri = text(windows, "OAUTH_REDIRECT_URI"),
            .scopes = scopes(config),
            .tokenUrl = endpoint.tokenUrl.value_or(QString()),
        };
        WindowsOAuthHelper::Platform platform{locate<SecureStoragePlugin>(), locate<BrowserPlugin>(), locate<WindowFrontPlugin>()};
        return std::make_shared<AuthHelper>(OAuthStrategyFactory::create(std::move(settings), std::move(platform)));
    };
    co_await setup<AuthHelper>(std::move(build), {.single = true, .reSet = reSet, .afterRegisterSingleton = {}});
}

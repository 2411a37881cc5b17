#pragma once

#include "windows_oauth_helper.h"

// Makes the sign-in service of this platform from the event's addresses and the application's
// client settings.
namespace OAuthStrategyFactory {

struct Settings {
    QString authorizationUrl;
    QString clientId;
    std::optional<QString> clientSecret;
    std::optional<QString> deviceUUID;
    QString logoutUrl;
    QString redirectUri;
    QStringList scopes;
    QString tokenUrl;
};

std::shared_ptr<WindowsOAuthHelper> create(Settings settings, WindowsOAuthHelper::Platform platform);

} // namespace OAuthStrategyFactory

/*
 * Copies the event's sign-in settings into a desktop authorisation code flow and wraps that flow
 * in a WindowsOAuthHelper.
 */
#include "oauth_strategy_factory.h"

std::shared_ptr<WindowsOAuthHelper> OAuthStrategyFactory::create(Settings settings, WindowsOAuthHelper::Platform platform)
{
    // authState and redirectTimeout keep their defaults here. The helper draws a new state for
    // each attempt.
    DesktopAuthorizationCodeFlow flow;
    flow.authorizationUrl = std::move(settings.authorizationUrl);
    flow.tokenUrl = std::move(settings.tokenUrl);
    flow.clientId = std::move(settings.clientId);
    flow.redirectUri = std::move(settings.redirectUri);
    flow.scopes = std::move(settings.scopes);
    flow.clientSecret = std::move(settings.clientSecret);
    flow.deviceUUID = std::move(settings.deviceUUID);
    return std::make_shared<WindowsOAuthHelper>(std::move(flow), std::move(settings.logoutUrl), std::move(platform));
}

/*
 * Builds the sign-in service for an event from the app configuration and the event's endpoint, and
 * registers the process-wide CurrentSignIn that holds it. A reSet call swaps the service inside
 * the existing holder instead of registering a new one, so everything already holding
 * CurrentSignIn keeps working with the same object.
 */
#include "setup_oauth_helper.h"

#include "base_and_locator/setup.h"
#include "core/models/stavo.h"
#include "core/utilities/current_sign_in.h"
#include "nv_app_config/app_config_service.h"
#include "nv_oauth/oauth_strategy_factory.h"

std::shared_ptr<WindowsOAuthHelper> signInService(const AppConfigService &config, const Stavo &stavo)
{
    // An event without an endpoint yields empty authorization, logout and token addresses rather
    // than failing here.
    const auto endpoint = stavo.endpoint.value_or(StavoEndpoint());
    OAuthStrategyFactory::Settings settings{
        .authorizationUrl = endpoint.authorizationUrl.value_or(QString()),
        .clientId = config.oauthClientId(),
        .clientSecret = config.oauthClientSecret(),
        .deviceUUID = config.deviceUUID(),
        .logoutUrl = endpoint.logoutUrl.value_or(QString()),
        .redirectUri = config.oauthRedirectUri(),
        .scopes = config.oauthScopes(),
        .tokenUrl = endpoint.tokenUrl.value_or(QString()),
    };
    WindowsOAuthHelper::Platform platform{locate<SecureStoragePlugin>(), locate<BrowserPlugin>(), locate<WindowFrontPlugin>()};
    return OAuthStrategyFactory::create(std::move(settings), std::move(platform));
}

QCoro::Task<> setupOAuthHelper(std::shared_ptr<AppConfigService> config, bool reSet)
{
    // Without an existing registration, even a reSet call falls through to a first registration.
    if (reSet && Locator::instance().isRegistered<CurrentSignIn>()) {
        locate<CurrentSignIn>()->setOAuth(signInService(*config, *locate<Stavo>()));
        co_return;
    }
    std::function<std::shared_ptr<CurrentSignIn>()> build = [config] {
        // The event is read when the factory runs, not when setupOAuthHelper is called.
        return std::make_shared<CurrentSignIn>(signInService(*config, *locate<Stavo>()));
    };
    co_await setup<CurrentSignIn>(std::move(build));
}

/*
 * Keeps the current sign-in helper behind a shared pointer and forwards token requests to it;
 * replacing the helper cancels any login the previous one is still waiting on.
 */
#include "current_sign_in.h"

#include "nv_oauth/windows_oauth_helper.h"

CurrentSignIn::CurrentSignIn(std::shared_ptr<WindowsOAuthHelper> oauth)
    : _oauth(std::move(oauth))
{
}

void CurrentSignIn::setOAuth(std::shared_ptr<WindowsOAuthHelper> oauth)
{
    // The swap happens first, so the new helper is already current when the old one's login is
    // cancelled.
    const auto previous = std::exchange(_oauth, std::move(oauth));
    if (previous)
        previous->cancelLogin();
}

QCoro::Task<QString> CurrentSignIn::getAccessToken()
{
    if (!_oauth)
        throw ExceptionNotLogin();
    // Held across the wait: a replacement meanwhile cannot release it.
    const auto oauth = _oauth;
    co_return co_await oauth->getAccessToken();
}

QCoro::Task<QString> CurrentSignIn::renew()
{
    if (!_oauth)
        throw ExceptionNotLogin();
    const auto oauth = _oauth;
    co_return co_await oauth->renew();
}

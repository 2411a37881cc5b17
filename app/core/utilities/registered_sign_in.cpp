#include "registered_sign_in.h"

#include "auth_helper.h"
#include "base_and_locator/locator.h"
#include "nv_oauth/windows_oauth_helper.h"

namespace {
// Held by the caller's frame, so that a replacement of the AuthHelper during the wait cannot
// release the service under it.
std::shared_ptr<WindowsOAuthHelper> currentOAuth()
{
    auto oauth = locate<AuthHelper>()->oauth();
    if (!oauth)
        throw ExceptionNotLogin();
    return oauth;
}
} // namespace

QCoro::Task<QString> RegisteredSignIn::getAccessToken()
{
    const auto oauth = currentOAuth();
    co_return co_await oauth->getAccessToken();
}

QCoro::Task<QString> RegisteredSignIn::renew()
{
    const auto oauth = currentOAuth();
    co_return co_await oauth->renew();
}

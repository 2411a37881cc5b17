/*
 * Holds the in-memory access token and runs sign-in, taking up a stored sign-in and sign-out
 * through the OAuth helper that CurrentSignIn holds. login() and load() share one path: get a
 * token (renewing an expired one), fill the registration from the operator's profile, and only
 * then set the token. So signedInChanged fires after the registration is filled. A failure in
 * either ends in logout(); login passes the error on, load keeps it. The coroutines hold a shared
 * self so that this object outlives their waits.
 */
#include "auth_helper.h"

#include "core/models/event_registration.h"
#include "core/models/stavo.h"
#include "current_sign_in.h"
#include "nv_network_client/network_client.h"
#include "nv_oauth/windows_oauth_helper.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuth, "AuthHelper")

AuthHelper::AuthHelper(Services services)
    : _services(std::move(services))
{
}

const std::shared_ptr<WindowsOAuthHelper> &AuthHelper::oauth() const
{
    return _services.signIn->oauth();
}

void AuthHelper::setOAuth(std::shared_ptr<WindowsOAuthHelper> oauth)
{
    _services.signIn->setOAuth(std::move(oauth));
}

void AuthHelper::setAccessToken(std::optional<QString> token)
{
    // The signal fires only when the signed-in state flips: replacing one non-empty token with
    // another emits nothing, and an empty string counts as signed out.
    const bool wasLogin = isLogin();
    _accessToken = std::move(token);
    if (isLogin() != wasLogin)
        Q_EMIT signedInChanged(isLogin());
}

std::shared_ptr<WindowsOAuthHelper> AuthHelper::_requireOAuth() const
{
    // Called first in each flow, so it throws before any wait when there is no service.
    if (!oauth())
        throw NvException(QStringLiteral("oauth is null"));
    return oauth();
}

QCoro::Task<QString> AuthHelper::getAccessToken()
{
    return _services.signIn->getAccessToken();
}

QCoro::Task<QString> AuthHelper::renew()
{
    return _services.signIn->renew();
}

QCoro::Task<> AuthHelper::login()
{
    auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        const auto oauth = _requireOAuth();
        co_await oauth->login();
        const auto token = co_await _loadAccessToken();
        // No token means renewal failed and the renew-fail helper was told; the user then stays
        // signed out without an error.
        if (token) {
            co_await _loadUser();
            setAccessToken(token);
        }
    } catch (const ExceptionLoginSuperseded &) {
        // The newer attempt owns the sign-in now; signing out here would undo its work.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qCWarning(lcAuth).noquote() << "login failed:" << exceptionText(failure);
        // The original error is rethrown only after the sign-out has finished.
        co_await logout([] {});
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> AuthHelper::load()
{
    auto self = shared_from_this();
    std::optional<QString> failure;
    try {
        const auto token = co_await _loadAccessToken();
        if (token) {
            co_await _loadUser();
            setAccessToken(token);
        }
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (failure) {
        qCInfo(lcAuth).noquote() << "load failed:" << *failure;
        co_await logout();
    }
}

QCoro::Task<std::optional<QString>> AuthHelper::_loadAccessToken()
{
    const auto oauth = _requireOAuth();
    try {
        // Only an expired token leads to renewal; any other error from getAccessToken goes to the
        // caller.
        co_return co_await oauth->getAccessToken();
    } catch (const ExceptionTokenExpired &) {
    }
    std::optional<QString> renewed;
    std::optional<QString> renewFailure;
    try {
        renewed = co_await oauth->renew();
    } catch (...) {
        renewFailure = exceptionText(std::current_exception());
    }
    // A failed renewal is handed to the renew-fail helper and yields no token; an exception from
    // onRenewFail itself leaves this coroutine.
    if (renewFailure) {
        const auto renewFailHelper = _services.renewFail;
        ExceptionOAuthRenew error(*renewFailure);
        co_await renewFailHelper->onRenewFail(std::move(error));
    }
    co_return renewed;
}

QCoro::Task<> AuthHelper::_loadUser()
{
    // Called only to fail early when there is no service; its result is not used.
    _requireOAuth();
    const auto endpoint = _services.stavo->endpoint;
    const auto profileUrl = endpoint ? endpoint->profileUrl.value_or(QString()) : QString();
    RequestOptions options;
    options.tokenPrefix = QStringLiteral("Bearer");
    options.headers = {{"X-Nv-Provider", "Norvake"}};
    const auto client = _services.network;
    const auto registration = _services.registration;
    const auto response = co_await client->request(profileUrl, std::move(options));
    // The profile is one bare registration object, not an envelope.
    registration->fromJson(response.data);
}

QCoro::Task<> AuthHelper::logout(std::function<void()> onLogoutSuccess)
{
    auto self = shared_from_this();
    const auto oauth = this->oauth();
    // Without a service there is nothing to revoke: only the in-memory token is dropped, and the
    // callback is not called.
    if (!oauth) {
        clean();
        co_return;
    }
    std::optional<QString> failure;
    try {
        co_await oauth->logout();
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    // When revoking fails, the registration is kept and the callback is not called.
    if (failure) {
        clean();
        qCInfo(lcAuth).noquote() << "logout failed:" << *failure;
        co_return;
    }
    // The registration goes first, so that whoever follows the signed-in state sees it gone.
    *_services.registration = EventRegistration();
    clean();
    if (onLogoutSuccess)
        onLogoutSuccess();
}

QCoro::Task<> AuthHelper::cleanAllToken()
{
    auto self = shared_from_this();
    const auto oauth = this->oauth();
    // Without a service, no stored token is deleted.
    if (oauth)
        co_await oauth->clearSecureStorage();
}

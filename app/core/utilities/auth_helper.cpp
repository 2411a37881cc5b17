#include "auth_helper.h"

#include "base_and_locator/locator.h"
#include "core/models/event_registration.h"
#include "core/models/stavo.h"
#include "nv_network_client/network_client.h"
#include "nv_oauth/windows_oauth_helper.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuth, "AuthHelper")

AuthHelper::AuthHelper(std::shared_ptr<WindowsOAuthHelper> oauth)
    : _oauth(std::move(oauth))
{
}

void AuthHelper::_requireOAuth() const
{
    if (!_oauth)
        throw NvException(QStringLiteral("oauth is null"));
}

QCoro::Task<> AuthHelper::login()
{
    auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        _requireOAuth();
        const auto oauth = _oauth;
        _accessToken = co_await oauth->login();
        if (co_await _loadAccessToken())
            co_await _loadUser();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qCWarning(lcAuth).noquote() << "login failed:" << exceptionText(failure);
        co_await logout([] {});
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> AuthHelper::load()
{
    auto self = shared_from_this();
    std::optional<QString> failure;
    try {
        if (co_await _loadAccessToken())
            co_await _loadUser();
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (failure) {
        qCInfo(lcAuth).noquote() << "load failed:" << *failure;
        co_await logout();
    }
}

QCoro::Task<bool> AuthHelper::_loadAccessToken()
{
    _requireOAuth();
    const auto oauth = _oauth;
    try {
        _accessToken = co_await oauth->getAccessToken();
        co_return true;
    } catch (const ExceptionTokenExpired &) {
    }
    std::optional<QString> renewFailure;
    try {
        _accessToken = co_await oauth->renew();
    } catch (...) {
        renewFailure = exceptionText(std::current_exception());
    }
    if (renewFailure) {
        const auto renewFailHelper = locate<RenewFailHelper>();
        ExceptionOAuthRenew error(*renewFailure);
        co_await renewFailHelper->onRenewFail(std::move(error));
        co_return false;
    }
    co_return true;
}

QCoro::Task<> AuthHelper::_loadUser()
{
    _requireOAuth();
    const auto endpoint = locate<Stavo>()->endpoint;
    const auto profileUrl = endpoint ? endpoint->profileUrl.value_or(QString()) : QString();
    RequestOptions options;
    options.tokenPrefix = QStringLiteral("Bearer");
    options.headers = {{"X-Nv-Provider", "Norvake"}};
    const auto client = locate<NetworkClient>();
    const auto response = co_await client->request(profileUrl, std::move(options));
    // The profile is one bare registration object, not an envelope.
    locate<EventRegistration>()->fromJson(response.data);
}

QCoro::Task<> AuthHelper::logout(std::function<void()> onLogoutSuccess)
{
    auto self = shared_from_this();
    if (!_oauth) {
        clean();
        co_return;
    }
    const auto oauth = _oauth;
    std::optional<QString> failure;
    try {
        co_await oauth->logout();
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    clean();
    if (failure) {
        qCInfo(lcAuth).noquote() << "logout failed:" << *failure;
        co_return;
    }
    *locate<EventRegistration>() = EventRegistration();
    if (onLogoutSuccess)
        onLogoutSuccess();
}

QCoro::Task<> AuthHelper::cleanAllToken()
{
    auto self = shared_from_this();
    if (_oauth) {
        const auto oauth = _oauth;
        co_await oauth->clearSecureStorage();
    }
}

/*
 * Signs the user in through the system browser and keeps the tokens in secure storage. login runs
 * _authorize, which opens the authorisation address, waits on a LoopbackListener for the redirect,
 * and trades the code for tokens with _postForm. The tokens are then stored through _write.
 * getAccessToken reads and checks the stored access token. renew and logout hand their bodies to
 * _concurrency.frame, and each body fills the Completion it receives. _listener is shared by login
 * attempts and cancelLogin: taking it out of the member is what ends that attempt's wait.
 */
#include "windows_oauth_helper.h"

#include "jwt.h"
#include "pkce.h"

#include <QCoro/QCoroNetworkReply>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcOAuth, "WindowsOAuthHelper")

namespace {
constexpr int timeoutMs = 10000;

// A missing key and a non-string value both give an empty string, which callers treat as absent.
QString textOf(const Json &map, const char *key)
{
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The operator is told the whole address; the log gets it without its query.
class LaunchFailure : public NvException {
public:
    // The message keeps the full address; logText drops its query, so the state and challenge stay
    // out of the log.
    explicit LaunchFailure(const QUrl &address)
        : NvException(QStringLiteral("Could not launch ") + address.toString())
        , logText(QStringLiteral("Could not launch ") + address.toString(QUrl::RemoveQuery))
    {
    }
    QString logText;
};
} // namespace

WindowsOAuthHelper::WindowsOAuthHelper(DesktopAuthorizationCodeFlow flow, QString logoutUrl, Platform platform)
    : _flow(std::move(flow))
    , _logoutUrl(std::move(logoutUrl))
    , _platform(std::move(platform))
{
}

QCoro::Task<QString> WindowsOAuthHelper::login()
{
    std::optional<QString> token;
    QString failure;
    QString logged;
    try {
        // _authorize gives nothing after an error redirect, a wrong state, or a listener closed
        // while waiting.
        const auto answer = co_await _authorize();
        if (!answer || answer->empty())
            throw NvException(QStringLiteral("authorization failed"));
        const auto access = textOf(*answer, "access_token");
        if (access.isEmpty())
            throw NvException(QStringLiteral("get accessToken by response failed"));
        // The refresh token and verifier are written before the access token. An empty value
        // removes its key, so an answer without a refresh token clears an older one.
        co_await _write(refreshTokenKey, textOf(*answer, "refresh_token"));
        co_await _write(codeVerifierKey, textOf(*answer, "code_verifier"));
        co_await _write(accessTokenKey, access);
        token = access;
    } catch (const ExceptionLoginSuperseded &) {
        qCInfo(lcOAuth) << "login superseded by a newer attempt";
        throw;
    } catch (const LaunchFailure &e) {
        failure = e.message();
        logged = e.logText;
    } catch (const NvException &e) {
        failure = e.message();
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    // Every other failure ends as ExceptionNotLogin with the full message. When logText is set,
    // the log shows the address without its query.
    if (!token) {
        qCWarning(lcOAuth).noquote() << "login failed:" << (logged.isEmpty() ? failure : logged);
        throw ExceptionNotLogin(failure);
    }
    co_return *token;
}

void WindowsOAuthHelper::cancelLogin()
{
    // Out of the member first: closing ends the wait, and the waiting attempt resumes at once.
    const auto listener = std::move(_listener);
    if (listener)
        listener->close();
}

QCoro::Task<std::optional<Json>> WindowsOAuthHelper::_authorize()
{
    // A fresh state for each attempt makes a redirect meant for an earlier attempt fail the state
    // check.
    _flow.authState = newAuthState();
    const auto pkce = PkcePair::generate();
    const auto address = _flow.authorizationAddress(pkce.challenge);

    // An earlier attempt that still waits ends with nothing. Its listener is taken out first: that
    // attempt must not find it still in place and drop it while it closes.
    if (const auto previous = std::exchange(_listener, nullptr))
        previous->close();
    const auto listener = std::make_shared<LoopbackListener>(_flow.redirectPath(), _flow.redirectTimeout);
    _listener = listener;
    std::optional<QUrlQuery> query;
    std::exception_ptr failure;
    try {
        // When the redirect address names no port, localPort gives 80 or 443. A failure to bind
        // ends in login as ExceptionNotLogin.
        if (!listener->listen(static_cast<quint16>(_flow.localPort())))
            throw NvException(QStringLiteral("cannot listen on the redirect port %1").arg(_flow.localPort()));
        // When there is no browser service, or it cannot open the address, the attempt fails with
        // LaunchFailure.
        if (!_platform.browser || !_platform.browser->openUrl(address))
            throw LaunchFailure(address);
        query = co_await listener->waitForCode(_flow.authState);
    } catch (...) {
        failure = std::current_exception();
    }
    // Closing here frees the port on every path, including errors thrown before the wait began.
    listener->close();
    // A later attempt (or cancelLogin) that took the listener out ended this wait.
    const bool superseded = _listener != listener;
    if (!superseded)
        _listener.reset();
    // An error takes precedence over supersession: a time-out or bind failure is rethrown even
    // when another attempt has started.
    if (failure)
        std::rethrow_exception(failure);
    if (!query && superseded)
        throw ExceptionLoginSuperseded();
    if (!query)
        co_return std::nullopt;
    // The window is raised only once a redirect has arrived, before the token exchange.
    if (_platform.windowFront)
        _platform.windowFront->bringToFront();
    // Built before the co_await (GCC 12 cannot hold initializer lists across it).
    QList<std::pair<QString, QString>> fields{{QStringLiteral("client_id"), _flow.clientId},
                                              {QStringLiteral("redirect_uri"), _flow.redirectUri},
                                              {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                              {QStringLiteral("code"), query->queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded)},
                                              {QStringLiteral("code_verifier"), QString::fromLatin1(pkce.verifier)}};
    co_return co_await _postForm(_flow.tokenUrl, std::move(fields));
}

QCoro::Task<WindowsOAuthHelper::FormAnswer> WindowsOAuthHelper::_sendForm(QString url, QList<std::pair<QString, QString>> fields)
{
    QUrlQuery form;
    for (const auto &[name, value] : fields)
        form.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    QNetworkAccessManager http;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(timeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    std::unique_ptr<QNetworkReply> reply(http.post(request, form.toString(QUrl::FullyEncoded).toUtf8()));
    co_await qCoro(reply.get()).waitForFinished();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only a missing HTTP status is an error here. Any status, 400 or 500 included, returns its
    // body.
    if (status == 0)
        throw NvException(reply->errorString());
    co_return FormAnswer{status, reply->readAll()};
}

QCoro::Task<Json> WindowsOAuthHelper::_postForm(QString url, QList<std::pair<QString, QString>> fields)
{
    // The status is not looked at: an error answer without "access_token" fails later.
    const auto answer = co_await _sendForm(std::move(url), std::move(fields));
    auto json = Json::parse(answer.body.constData(), answer.body.constData() + answer.body.size(), nullptr, false);
    // A JSON array or a body that is not JSON fails here. An empty object passes and is caught
    // later by the callers' checks.
    if (!json.is_object())
        throw NvException(QStringLiteral("the token answer is not a JSON object"));
    co_return json;
}

QCoro::Task<> WindowsOAuthHelper::_write(QString key, QString value)
{
    std::optional<QString> failure;
    try {
        // An empty value removes the key instead of storing an empty string.
        if (value.isEmpty())
            co_await _platform.secureStorage->remove(key);
        else
            co_await _platform.secureStorage->write(key, value);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (failure) {
        qCWarning(lcOAuth).noquote() << "saving" << key << "failed:" << *failure;
        // The storage error is only logged; callers see ExceptionSaveToken.
        throw ExceptionSaveToken();
    }
}

QCoro::Task<QString> WindowsOAuthHelper::getAccessToken()
{
    std::optional<QString> token;
    try {
        token = co_await _platform.secureStorage->read(accessTokenKey);
    } catch (...) {
        // Any storage failure becomes this NvException text, which NetworkClient's token step
        // turns into an HttpError.
        throw NvException(QStringLiteral("read access token fail"));
    }
    if (!token || token->isEmpty())
        throw ExceptionNotLogin();
    // ExceptionTokenExpired lets NetworkClient renew before sending instead of waiting for a 401.
    if (isJwtExpired(*token))
        throw ExceptionTokenExpired();
    co_return *token;
}

QCoro::Task<QString> WindowsOAuthHelper::renew()
{
    NvConcurrencyService::Body<QString> body = [this](std::shared_ptr<Completion<QString>> completion) { return _renewBody(completion); };
    co_return co_await _concurrency.frame<QString>(std::move(body), QStringLiteral("renew"));
}

QCoro::Task<> WindowsOAuthHelper::_renewBody(std::shared_ptr<Completion<QString>> completion)
{
    std::optional<QString> failure;
    try {
        const auto refresh = co_await _platform.secureStorage->read(refreshTokenKey);
        // The refresh token is checked as a JWT too. An expired one, or one without "exp", fails
        // before any request.
        if (!refresh || refresh->isEmpty())
            throw ExceptionNotLogin();
        if (isJwtExpired(*refresh))
            throw ExceptionTokenExpired();
        // Renewal requires deviceUUID; login's authorisation address includes it only when set.
        if (!_flow.deviceUUID || _flow.deviceUUID->isEmpty())
            throw NvException(QStringLiteral("deviceUUID is null"));
        QList<std::pair<QString, QString>> fields{{QStringLiteral("refresh_token"), *refresh},
                                                  {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                                  {QStringLiteral("deviceUUID"), *_flow.deviceUUID},
                                                  {QStringLiteral("client_id"), _flow.clientId}};
        const auto answer = co_await _postForm(_flow.tokenUrl, std::move(fields));
        // Both snake_case and camelCase keys are accepted for the renewed tokens.
        auto access = textOf(answer, "access_token");
        if (access.isEmpty())
            access = textOf(answer, "accessToken");
        auto nextRefresh = textOf(answer, "refresh_token");
        if (nextRefresh.isEmpty())
            nextRefresh = textOf(answer, "refreshToken");
        // Because _write removes a key on an empty value, a missing access token empties the
        // store, and the read-back below then fails.
        co_await _write(accessTokenKey, access);
        co_await _write(refreshTokenKey, nextRefresh);
        // Reading back through getAccessToken makes an empty or already expired new token fail the
        // renewal.
        completion->complete(co_await getAccessToken());
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    // Every failure reaches the caller as ExceptionOAuthRenew, carrying the original text.
    if (failure)
        completion->completeError(std::make_exception_ptr(ExceptionOAuthRenew(*failure)));
}

QCoro::Task<bool> WindowsOAuthHelper::logout()
{
    NvConcurrencyService::Body<bool> body = [this](std::shared_ptr<Completion<bool>> completion) { return _logoutBody(completion); };
    co_return co_await _concurrency.frame<bool>(std::move(body), QStringLiteral("logout"));
}

QCoro::Task<> WindowsOAuthHelper::_logoutBody(std::shared_ptr<Completion<bool>> completion)
{
    std::exception_ptr failure;
    try {
        const auto access = co_await _platform.secureStorage->read(accessTokenKey);
        if (!access || access->isEmpty())
            throw ExceptionNotLogin();
        // With no logout address, the tokens are cleared locally and the server is not told.
        if (!_logoutUrl.isEmpty()) {
            bool revoked = false;
            QList<std::pair<QString, QString>> fields{{QStringLiteral("client_id"), _flow.clientId},
                                                      {QStringLiteral("token"), *access},
                                                      {QStringLiteral("token_type_hint"), QStringLiteral("access_token")}};
            try {
                // Only status 200 counts as revoked. A network error or any other status keeps the
                // tokens stored and raises ExceptionTokenLogout.
                revoked = (co_await _sendForm(_logoutUrl, std::move(fields))).status == 200;
            } catch (...) {
            }
            if (!revoked)
                throw ExceptionTokenLogout();
        }
        co_await clearSecureStorage();
        completion->complete(true);
    } catch (...) {
        failure = std::current_exception();
    }
    // Unlike renew, failures are passed on as they were thrown, so callers can tell
    // ExceptionNotLogin from ExceptionTokenLogout.
    if (failure)
        completion->completeError(failure);
}

QCoro::Task<> WindowsOAuthHelper::clearSecureStorage()
{
    // Each removal is awaited before the next one starts.
    co_await _platform.secureStorage->remove(accessTokenKey);
    co_await _platform.secureStorage->remove(codeVerifierKey);
    co_await _platform.secureStorage->remove(refreshTokenKey);
}

/*
 * Sends the event API's requests. request checks connectivity and the address, then builds a
 * Prepared request with the query, headers and JSON body. It attaches the access token through
 * _tokenStep when a prefix is given, runs the owner's extra steps, and hands the result to _send.
 * _send turns the Qt reply into a NetResponse or an HttpError. A 401 on a token-carrying request
 * goes to _renewAndRepeat, which renews the token once and resends through a fresh access manager.
 * Renewal failures are passed to the RenewFailHelper, when there is one.
 */
#include "network_client.h"

#include <QCoro/QCoroNetworkReply>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcNetwork, "NetworkHelper")

QCoro::Task<> RenewFailHelper::onRenewFail(ExceptionOAuthRenew error)
{
    if (_callback)
        co_await _callback(std::move(error));
}

NetworkClient::NetworkClient(std::shared_ptr<ConnectivityPlugin> connectivity, std::shared_ptr<AccessTokenSource> oAuthHelper,
                             std::shared_ptr<RenewFailHelper> renewFailHelper, QList<RequestStep> extraSteps,
                             std::chrono::milliseconds transferTimeout)
    : _connectivity(std::move(connectivity))
    , _oAuthHelper(std::move(oAuthHelper))
    , _renewFailHelper(std::move(renewFailHelper))
    , _extraSteps(std::move(extraSteps))
    , _timeout(transferTimeout)
    , _http(std::make_unique<QNetworkAccessManager>())
{
    // The manager-wide time-out and the per-request time-out set in request use the same value.
    _http->setTransferTimeout(static_cast<int>(_timeout.count()));
}

NetworkClient::~NetworkClient() = default;

void NetworkClient::_authorize(Prepared &prepared, const QString &prefix, const QString &token) const
{
    // "Bearer " and "Bearer" alike: the prefix without spaces, one space, the token.
    const auto value = QString(prefix).remove(QLatin1Char(' ')) + QLatin1Char(' ') + token;
    prepared.request.setRawHeader("Authorization", value.toUtf8());
}

QCoro::Task<> NetworkClient::_tokenStep(Prepared &prepared, const QString &prefix)
{
    // Without a token source the Authorization header is still set, holding only the prefix word
    // and a trailing space.
    if (!_oAuthHelper) {
        _authorize(prepared, prefix, QString());
        co_return;
    }
    try {
        _authorize(prepared, prefix, co_await _oAuthHelper->getAccessToken());
        co_return;
    } catch (const ExceptionTokenExpired &) {
        qCInfo(lcNetwork) << "access token expired,start renew";
    } catch (...) {
        // Signed out, or the secure store failed: nothing is sent.
        const auto text = exceptionText(std::current_exception());
        throw HttpError(HttpError::Type::other, text, std::nullopt, nullptr, std::current_exception());
    }
    // Reached only after ExceptionTokenExpired. The token is renewed before sending instead of
    // waiting for the server's 401.
    std::optional<QString> renewFailure;
    try {
        _authorize(prepared, prefix, co_await _oAuthHelper->renew());
    } catch (...) {
        // A renewal failure is kept only as text, which is handed to the helper as
        // ExceptionOAuthRenew. It does not stop the request.
        renewFailure = exceptionText(std::current_exception());
    }
    if (renewFailure) {
        qCInfo(lcNetwork) << "renew fail";
        if (_renewFailHelper)
            co_await _renewFailHelper->onRenewFail(ExceptionOAuthRenew(*renewFailure));
        // Sent anyway, with the headers it has.
    }
}

QCoro::Task<NetResponse> NetworkClient::request(QString url, RequestOptions options)
{
    // When there is no connectivity plugin, the network counts as connected.
    if (_connectivity && !_connectivity->isConnected())
        throw ExceptionNoInternet();

    Prepared prepared;
    prepared.url = QUrl(url);
    // A relative address such as "/events" has no scheme and is refused here, before any token
    // work.
    if (!prepared.url.isValid() || prepared.url.scheme().isEmpty())
        throw HttpError(HttpError::Type::other, QStringLiteral("Invalid URL: %1").arg(url));
    if (!options.queryParameters.isEmpty()) {
        // Encoded here: QUrlQuery would take "%41" for "A" and send "+", which servers read as a space.
        QUrlQuery query(prepared.url);
        for (const auto &[name, value] : options.queryParameters)
            query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)), QString::fromLatin1(QUrl::toPercentEncoding(value)));
        prepared.url.setQuery(query);
    }
    prepared.method = options.method;
    prepared.request.setTransferTimeout(static_cast<int>(_timeout.count()));
    for (const auto &[name, value] : options.headers)
        prepared.request.setRawHeader(name, value);
    if (options.data) {
        prepared.body = QByteArray::fromStdString(options.data->dump());
        prepared.request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    }
    // The token step runs after the fixed headers, so it overwrites any Authorization entry in
    // options.headers.
    if (options.tokenPrefix)
        co_await _tokenStep(prepared, *options.tokenPrefix);
    // Extra steps run last and see the final address and headers. Their changes stay in prepared,
    // so the repeat in _renewAndRepeat carries them without running the steps again.
    for (const auto &step : _extraSteps)
        step(prepared.url, prepared.request);
    prepared.request.setUrl(prepared.url);

    // The error is copied out of the handler because a coroutine cannot co_await inside a catch
    // block.
    std::optional<HttpError> refused;
    try {
        co_return co_await _send(*_http, prepared);
    } catch (const HttpError &error) {
        // Example: an unauthenticated call answered 422 with {"message":"Name taken"} fails with
        // "Name taken" instead of "status 422 from …". Without a status or readable text, the
        // original error is rethrown.
        if (!options.tokenPrefix) {
            // Without sign-in the server's own text is the message.
            const auto message = errorBodyMessage(error.body);
            if (error.status && !message.isEmpty())
                throw HttpError(HttpError::Type::badResponse, message, error.status, error.body);
            throw;
        }
        // Only a 401 is retried. Any other status, a time-out or a connection error (no status at
        // all) passes through unchanged.
        if (error.status != 401)
            throw;
        refused = error;
    }
    co_return co_await _renewAndRepeat(prepared, *options.tokenPrefix, *refused);
}

QCoro::Task<NetResponse> NetworkClient::_renewAndRepeat(Prepared prepared, QString prefix, HttpError refused)
{
    qCInfo(lcNetwork) << "access token expired,start renew and recall";
    // A missing token source counts as a failed renewal. The renewal's own error is dropped, and
    // the caller gets the original 401.
    bool renewed = false;
    try {
        if (_oAuthHelper) {
            _authorize(prepared, prefix, co_await _oAuthHelper->renew());
            renewed = true;
        }
    } catch (...) {
    }
    if (!renewed)
        qCInfo(lcNetwork) << "renew fail";
    if (!renewed) {
        if (_renewFailHelper)
            co_await _renewFailHelper->onRenewFail(ExceptionOAuthRenew(QStringLiteral("OAuth renew fail")));
        throw refused;
    }
    // Once more, through a fresh client without steps; a second refusal is not repeated.
    QNetworkAccessManager fresh;
    // The fresh manager lives on this coroutine's frame until _send has awaited the reply. A
    // second 401 comes back from _send as a plain badResponse error.
    fresh.setTransferTimeout(static_cast<int>(_timeout.count()));
    co_return co_await _send(fresh, prepared);
}

QCoro::Task<NetResponse> NetworkClient::_send(QNetworkAccessManager &http, Prepared prepared)
{
    // A plain GET goes without an (empty) outgoing body.
    std::unique_ptr<QNetworkReply> reply(prepared.method == "GET" && prepared.body.isEmpty()
                                             ? http.get(prepared.request)
                                             : http.sendCustomRequest(prepared.request, prepared.method, prepared.body));
    // The reply is owned by the unique_ptr and deleted when _send ends, after its status, headers
    // and body have been read.
    co_await qCoro(reply.get()).waitForFinished();

    NetResponse response;
    response.url = reply->url();
    response.method = prepared.method;
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.headers = reply->rawHeaderPairs();
    const auto body = reply->readAll();
    if (!body.isEmpty()) {
        // The body is parsed without exceptions: a body that is not JSON, such as an HTML error
        // page, becomes null instead of failing the call. The network error alone decides success.
        response.data = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
        if (response.data.is_discarded())
            response.data = nullptr;
    }
    const auto error = reply->error();
    if (error == QNetworkReply::NoError)
        co_return response;
    // Status 0 means no HTTP answer arrived. Cancellation or a time-out error is reported as
    // timeout, anything else as connection.
    if (response.statusCode == 0) {
        const auto type = error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError
            ? HttpError::Type::timeout
            : HttpError::Type::connection;
        throw HttpError(type, reply->errorString());
    }
    // A reply with an HTTP status and an error, for example 404, carries that status and the
    // decoded body, so request can read the server's own message.
    throw HttpError(HttpError::Type::badResponse,
                    QStringLiteral("status %1 from %2 %3").arg(response.statusCode).arg(QString::fromLatin1(prepared.method), prepared.url.toString()),
                    response.statusCode, response.data);
}

#pragma once

#include "access_token_source.h"
#include "http_error.h"
#include "net_response.h"
#include "nv_repo/repo_query.h"
#include "plugin_api/host_plugins.h"

#include <QNetworkRequest>
#include <QUrl>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

struct RequestOptions {
    QByteArray method = "GET";
    std::optional<Json> data = std::nullopt;           // sent as JSON
    UrlParams queryParameters = {};                     // in their order
    std::optional<QString> tokenPrefix = std::nullopt;  // with a prefix the request carries the access token
    QList<std::pair<QByteArray, QByteArray>> headers = {};
};

// A step the owner adds before every request: it may change the address and the headers.
using RequestStep = std::function<void(QUrl &url, QNetworkRequest &request)>;

// The one client of the event's HTTP API: 10-second time-outs, no request without a network,
// the access token with every request that asks for it, renewal and one repetition on 401, and
// the server's own error text in its errors.
class NetworkClient {
public:
    static constexpr std::chrono::milliseconds timeout{10000};

    NetworkClient(std::shared_ptr<ConnectivityPlugin> connectivity, std::shared_ptr<AccessTokenSource> oAuthHelper = {},
                  std::shared_ptr<RenewFailHelper> renewFailHelper = {}, QList<RequestStep> extraSteps = {},
                  std::chrono::milliseconds transferTimeout = timeout);
    ~NetworkClient();

    // No default for `options`: GCC 12 destroys an argument made inside a co_await expression
    // twice, so callers build the options in a variable of their own.
    QCoro::Task<NetResponse> request(QString url, RequestOptions options);

private:
    struct Prepared {
        QUrl url;
        QNetworkRequest request;
        QByteArray method;
        QByteArray body;
    };

    QCoro::Task<> _tokenStep(Prepared &prepared, const QString &prefix);
    void _authorize(Prepared &prepared, const QString &prefix, const QString &token) const;
    QCoro::Task<NetResponse> _send(QNetworkAccessManager &http, Prepared prepared);
    QCoro::Task<NetResponse> _renewAndRepeat(Prepared prepared, QString prefix, HttpError refused);

    std::shared_ptr<ConnectivityPlugin> _connectivity;
    std::shared_ptr<AccessTokenSource> _oAuthHelper;
    std::shared_ptr<RenewFailHelper> _renewFailHelper;
    QList<RequestStep> _extraSteps;
    std::chrono::milliseconds _timeout;
    std::unique_ptr<QNetworkAccessManager> _http;
};

#include "http_json.h"

#include "nv_exception/nv_exception.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace {
constexpr int timeoutMs = 10000;
}

// Fetches one URL and decodes its body as JSON, with a ten-second transfer timeout.
QCoro::Task<std::optional<Json>> getJson(QNetworkAccessManager &http, QString url)
{
    const QUrl address(url);
    // A URL with no scheme is refused before any request is sent.
    if (!address.isValid() || address.scheme().isEmpty())
        throw NvException(QStringLiteral("Invalid URL: %1").arg(url));
    QNetworkRequest request(address);
    request.setTransferTimeout(timeoutMs);
    // The reply is owned here and deleted when the coroutine ends, on every path.
    std::unique_ptr<QNetworkReply> reply(http.get(request));
    co_await qCoro(reply.get()).waitForFinished();
    if (reply->error() != QNetworkReply::NoError)
        throw NvException(QStringLiteral("GET %1 failed: %2").arg(url, reply->errorString()));
    const auto body = reply->readAll();
    // A body of only whitespace counts as empty.
    if (body.trimmed().isEmpty())
        co_return std::nullopt;
    auto json = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (json.is_discarded())
        throw NvException(QStringLiteral("GET %1: the answer is not JSON").arg(url));
    co_return json;
}

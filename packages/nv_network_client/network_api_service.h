/*
 * Adapts the generic repository interface to one REST address. Each method builds its
 * RequestOptions through _options, so every call carries the same token prefix and extra headers.
 * The call goes through the shared NetworkClient, and getApiresponse with the factory given at
 * construction turns the answer into records. fetchAll and saveAll return the envelope's record
 * list, fetchOne requires a single record, and count reads only the envelope total. Each method
 * builds its options in a local variable before the co_await.
 */
#pragma once

#include "api_response.h"
#include "network_client.h"
#include "nv_repo/repo.h"

#include <memory>

// The repository of one resource of the event's HTTP API. Every request carries the access token
// ("Bearer ") and the header "X-Nv-Provider: Norvake".
template<RepoRecord T, std::derived_from<RepoQuery> Q>
class NetworkApiService : public Repo<T, Q> {
public:
    using Factory = std::function<T(const Json &)>;

    // Every request built here is authorised, because _options always sets tokenPrefix. The client
    // strips spaces from the prefix, so "Bearer" and "Bearer " give the same header.
    NetworkApiService(QString url, Factory factory, std::shared_ptr<NetworkClient> client,
                      QString tokenPrefix = QStringLiteral("Bearer "),
                      QList<std::pair<QByteArray, QByteArray>> headers = {{"X-Nv-Provider", "Norvake"}})
        : _url(std::move(url))
        , _factory(std::move(factory))
        , _client(std::move(client))
        , _tokenPrefix(std::move(tokenPrefix))
        , _headers(std::move(headers))
    {
    }

    const QString &url() const { return _url; }

    QCoro::Task<std::vector<T>> fetchAll(Q query) override
    {
        auto options = _options("GET", query.toUrlParam());
        const auto response = co_await _client->request(_url, std::move(options));
        co_return toVector(getApiresponse<T>(response, _factory).data);
    }

    // GETs "<address>/<value>" (the value one encoded path segment) when the query holds a value
    // under `key`, else the address itself;
    // the answer must hold exactly one record.
    QCoro::Task<T> fetchOne(std::optional<Q> query, QString key) override
    {
        const auto params = query ? query->toUrlParam() : UrlParams();
        auto address = _url;
        // Only the first parameter named `key` becomes the path segment. Every parameter is still
        // sent in the query string too. Example: key "id" with id=7 and lang=en gives GET
        // <address>/7?id=7&lang=en.
        for (const auto &[name, value] : params) {
            if (name == key) {
                address += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(value));
                break;
            }
        }
        auto options = _options("GET", params);
        const auto response = co_await _client->request(address, std::move(options));
        co_return getApiresponse<T>(response, _factory).getOnlyOne();
    }

    QCoro::Task<std::vector<T>> saveAll(std::vector<T> records) override
    {
        // The whole list goes out as one JSON array with no query. The returned records come from
        // the server's answer envelope, not from the input.
        Json body = Json::array();
        for (const auto &record : records)
            body.push_back(record.toJson());
        auto options = _options("POST", {});
        options.data = std::move(body);
        const auto response = co_await _client->request(_url, options);
        co_return toVector(getApiresponse<T>(response, _factory).data);
    }

    // The envelope's "total" of a one-record page.
    QCoro::Task<int> count(Q query) override
    {
        // Starts from a one-record first page so that only the total matters. A query parameter of
        // the same name replaces the default in place, and other parameters are appended. Example:
        // qPage=3 gives qPageSize=1&qPage=3.
        UrlParams params{{QStringLiteral("qPageSize"), QStringLiteral("1")}, {QStringLiteral("qPage"), QStringLiteral("1")}};
        for (const auto &[name, value] : query.toUrlParam()) {
            const auto same = std::find_if(params.begin(), params.end(), [&](const auto &p) { return p.first == name; });
            if (same != params.end())
                same->second = value;
            else
                params.append({name, value});
        }
        auto options = _options("GET", std::move(params));
        const auto response = co_await _client->request(_url, std::move(options));
        co_return getApiresponse<T>(response, _factory).total;
    }

private:
    RequestOptions _options(const char *method, UrlParams params) const
    {
        RequestOptions options;
        options.method = method;
        options.queryParameters = std::move(params);
        options.tokenPrefix = _tokenPrefix;
        options.headers = _headers;
        return options;
    }

    static std::vector<T> toVector(const QList<T> &list) { return std::vector<T>(list.begin(), list.end()); }

    QString _url;
    Factory _factory;
    std::shared_ptr<NetworkClient> _client;
    QString _tokenPrefix;
    QList<std::pair<QByteArray, QByteArray>> _headers;
};

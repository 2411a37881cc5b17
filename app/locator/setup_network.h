#pragma once

#include "base_and_locator/setup.h"
#include "nv_network_client/network_api_service.h"
#include "setup_docstore.h"

// Registers the HTTP repository of records T and queries Q as a factory: every lookup gets a new
// service at the address `url` returns at that moment, so it follows the current event.
template<RepoRecord T, std::derived_from<RepoQuery> Q>
QCoro::Task<> setupNetwork(std::function<QString()> url, typename NetworkApiService<T, Q>::Factory fromJson)
{
    std::function<std::shared_ptr<NetworkApiService<T, Q>>()> service = [url, fromJson] {
        return std::make_shared<NetworkApiService<T, Q>>(url(), fromJson, locate<NetworkClient>(), QStringLiteral("Bearer "),
                                                         QList<std::pair<QByteArray, QByteArray>>{{"X-Nv-Provider", "Norvake"}});
    };
    co_await setup<NetworkApiService<T, Q>>(std::move(service), {.single = false, .reSet = false, .afterRegisterSingleton = {}});
}

// The local store and the HTTP repository of records T and queries Q.
template<RepoRecord T, std::derived_from<RepoQuery> Q>
QCoro::Task<> setupService(QString storeName, std::function<T(const Json &)> fromJson, std::function<QString()> url)
{
    co_await setupDocstore<T, Q>(std::move(storeName), fromJson);
    co_await setupNetwork<T, Q>(std::move(url), std::move(fromJson));
}

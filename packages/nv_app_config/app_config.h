#pragma once

#include "nv_json/json.h"

#include <QCoro/QCoroTask>
#include <QString>

class QNetworkAccessManager;

// The program's own settings: one map from text keys to JSON values, keys in their order.
class AppConfig {
public:
    // The identity provider whose entry is taken from the provider list.
    static constexpr const char *providerName = "Norvake";

    Json read(const QString &key) const;
    void write(const QString &key, Json value);
    // An empty configuration takes `map` as it is; otherwise each pair of `map`, in its order,
    // replaces the value of its key (a nested map is replaced whole).
    void merge(const Json &map);
    bool isEmpty() const { return _map.empty(); }
    const Json &map() const { return _map; }

    // Merges the active "Norvake" entry of the provider list at "oAuthProviderUrl", without its
    // "tenantCode". Fails when the list has entries but none matches.
    QCoro::Task<> filterOAuthProviders(QNetworkAccessManager &http);

private:
    QCoro::Task<Json> _getOAuthProviders(QNetworkAccessManager &http);

    Json _map = Json::object();
};

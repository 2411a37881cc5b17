/*
 * Keeps the configuration as a JSON object and can merge one entry of a remote provider list into
 * it: filterOAuthProviders fetches through _getOAuthProviders, which reduces every failure to an
 * empty list.
 */
#include "app_config.h"

#include "app_config_keys.h"
#include "http_json.h"
#include "nv_exception/nv_exception.h"

Json AppConfig::read(const QString &key) const
{
    const auto it = _map.find(key.toStdString());
    return it == _map.end() ? Json() : *it;
}

void AppConfig::write(const QString &key, Json value)
{
    _map[key.toStdString()] = std::move(value);
}

void AppConfig::merge(const Json &map)
{
    if (!map.is_object())
        throw NvException(QStringLiteral("configuration is not a map"));
    if (_map.empty()) {
        _map = map;
        return;
    }
    for (const auto &[key, value] : map.items())
        _map[key] = value;
}

QCoro::Task<Json> AppConfig::_getOAuthProviders(QNetworkAccessManager &http)
{
    const auto address = read(AppConfigKeys::oAuthProviderUrl);
    // A missing, non-string or empty address means no list, so filterOAuthProviders leaves the
    // configuration unchanged.
    if (!address.is_string() || address.get<std::string>().empty())
        co_return Json::array();
    try {
        const auto body = co_await getJson(http, QString::fromStdString(address.get<std::string>()));
        if (body && body->is_object()) {
            const auto data = body->find("data");
            // Only a non-empty "data" array counts; an empty array is treated the same as a failed
            // fetch.
            if (data != body->end() && data->is_array() && !data->empty())
                co_return *data;
        }
    } catch (const NvException &) {
        // Every failure here means: no providers.
    }
    co_return Json::array();
}

QCoro::Task<> AppConfig::filterOAuthProviders(QNetworkAccessManager &http)
{
    const auto providers = co_await _getOAuthProviders(http);
    if (providers.empty())
        co_return;
    for (const auto &entry : providers) {
        // The first object whose "provider" equals providerName and whose "active" is the boolean
        // true wins; "active" given as the text "true" does not match.
        if (entry.is_object() && entry.value("provider", Json()) == providerName && entry.value("active", Json()) == true) {
            auto chosen = entry;
            chosen.erase("tenantCode");
            merge(chosen);
            co_return;
        }
    }
    throw NvException(QStringLiteral("no active %1 provider in the provider list").arg(QString::fromLatin1(providerName)));
}

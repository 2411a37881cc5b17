#include "app_config_service.h"

#include "http_json.h"
#include "nv_exception/nv_exception.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>

Q_LOGGING_CATEGORY(lcLoadFromWeb, "AppConfigService>loadFromWeb")

AppConfigService::AppConfigService(std::shared_ptr<AppConfigDocstore> store, std::shared_ptr<QNetworkAccessManager> http,
                                   std::optional<QString> asset)
    : _store(std::move(store))
    , _http(std::move(http))
    , _asset(std::move(asset))
{
}

QCoro::Task<> AppConfigService::init(std::function<void(AppConfigService &)> afterLoad)
{
    co_await loadStr(_asset);
    co_await loadDb(_store);
    co_await loadFromWeb(_http);
    _restoreAssetSecret();
    if (afterLoad)
        afterLoad(*this);
    co_await saveToDb();
}

QCoro::Task<> AppConfigService::loadStr(std::optional<QString> text)
{
    if (!text)
        co_return;
    const auto bytes = text->toUtf8();
    auto json = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw NvException(QStringLiteral("the configuration asset is not a JSON object"));
    if (const auto windows = json.find("windows"); windows != json.end() && windows->is_object())
        _assetSecret = windows->value(clientSecretKey.toStdString(), Json());
    _config.merge(json);
}

QCoro::Task<> AppConfigService::loadDb(std::shared_ptr<AppConfigDocstore> store)
{
    if (!store)
        co_return;
    _config.merge(co_await store->getAppConfig());
}

QCoro::Task<> AppConfigService::loadFromWeb(std::shared_ptr<QNetworkAccessManager> http)
{
    const auto address = read(QStringLiteral("appConfigUrl"));
    if (!http || _config.isEmpty() || address.is_null())
        co_return;
    try {
        if (!address.is_string())
            throw NvException(QStringLiteral("appConfigUrl is not a text"));
        const auto remote = co_await getJson(*http, QString::fromStdString(address.get<std::string>()));
        if (remote) {
            if (!remote->is_object())
                throw NvException(QStringLiteral("the remote configuration is not a JSON object"));
            _config.merge(*remote);
        }
        co_await _config.filterOAuthProviders(*http);
    } catch (const std::exception &e) {
        qCWarning(lcLoadFromWeb).noquote() << e.what();
    }
}

void AppConfigService::_restoreAssetSecret()
{
    // A stored or remote "windows" map replaces the asset's whole, and the stored one lacks the
    // secret: put the asset's secret back.
    if (_assetSecret.is_null())
        return;
    const auto key = std::string("windows");
    auto windows = _config.read(QString::fromStdString(key));
    if (!windows.is_object())
        return;
    windows[clientSecretKey.toStdString()] = _assetSecret;
    _config.write(QString::fromStdString(key), std::move(windows));
}

std::optional<Json> AppConfigService::_storable(const QString &key, const Json &value)
{
    if (key == clientSecretKey)
        return std::nullopt;
    if (key == QStringLiteral("windows") && value.is_object() && value.contains(clientSecretKey.toStdString())) {
        auto withoutSecret = value;
        withoutSecret.erase(clientSecretKey.toStdString());
        return withoutSecret;
    }
    return value;
}

QCoro::Task<> AppConfigService::saveToDb()
{
    if (!_store)
        co_return;
    const auto map = _config.map();
    for (const auto &[key, value] : map.items()) {
        if (const auto storable = _storable(QString::fromStdString(key), value))
            co_await _store->saveAsKeyValue(QString::fromStdString(key), *storable);
    }
}

QCoro::Task<> AppConfigService::write(QString key, Json value)
{
    _config.write(key, value);
    if (!_store)
        co_return;
    if (const auto storable = _storable(key, value))
        co_await _store->saveAsKeyValue(key, *storable);
}

std::optional<QString> AppConfigService::deviceUUID() const
{
    const auto value = read(QStringLiteral("_deviceUUID"));
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
}

QCoro::Task<> AppConfigService::setDeviceUUID(QString value)
{
    co_await write(QStringLiteral("_deviceUUID"), value.toStdString());
}

QCoro::Task<> AppConfigService::setLocale(QLocale locale)
{
    const auto parts = locale.name().split(QLatin1Char('_'));
    co_await write(QStringLiteral("languageCode"), parts.value(0).toStdString());
    co_await write(QStringLiteral("countryCode"), parts.value(1).toStdString());
}

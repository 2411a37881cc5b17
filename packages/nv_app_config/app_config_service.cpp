/*
 * Builds the configuration at start by merging, in turn, the asset text, the store's saved map and
 * a remote document named by appConfigUrl into one AppConfig. init needs this order because
 * loadFromWeb reads appConfigUrl from what the first two layers left. init then puts the asset's
 * client secret back before the afterLoad hook and the full save. Every later write goes to the
 * in-memory map first and then, filtered by _storable, to the store. The typed getters and setters
 * are thin wrappers over read, readText and write.
 */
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
    // Runs after all three loads, so a "windows" map from the store or the web cannot leave the
    // secret out, and before afterLoad, so the hook already sees it.
    _restoreAssetSecret();
    if (afterLoad)
        afterLoad(*this);
    // Saves every key, so values that came only from the asset or the web also reach the store;
    // _storable keeps the secret out.
    co_await saveToDb();
}

QCoro::Task<> AppConfigService::loadStr(std::optional<QString> text)
{
    // A missing asset is skipped. A present one that is not a JSON object throws out of init,
    // because parse runs with exceptions off and marks bad input as discarded.
    if (!text)
        co_return;
    const auto bytes = text->toUtf8();
    auto json = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw NvException(QStringLiteral("the configuration asset is not a JSON object"));
    // Sets the asset's secret aside before merging, because a later layer may replace the whole
    // "windows" object. A "windows" without the key gives null, which _restoreAssetSecret treats
    // as none.
    if (const auto windows = json.find(AppConfigKeys::windows.toStdString()); windows != json.end() && windows->is_object())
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
    const auto address = read(AppConfigKeys::appConfigUrl);
    // No remote load without a client, with an empty map, or when appConfigUrl is absent or null.
    if (!http || _config.isEmpty() || address.is_null())
        co_return;
    // A non-text address, a failed request or a non-object answer is only logged, so start-up goes
    // on with the local layers.
    try {
        if (!address.is_string())
            throw NvException(QStringLiteral("appConfigUrl is not a text"));
        const auto remote = co_await getJson(*http, QString::fromStdString(address.get<std::string>()));
        // An empty body gives no value and leaves the map as it is; filterOAuthProviders still
        // runs.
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
    auto windows = _config.read(AppConfigKeys::windows);
    if (!windows.is_object())
        return;
    windows[clientSecretKey.toStdString()] = _assetSecret;
    _config.write(AppConfigKeys::windows, std::move(windows));
}

std::optional<Json> AppConfigService::_storable(const QString &key, const Json &value)
{
    // The top-level secret is never stored. Inside "windows" only the secret is removed, on a
    // copy, so memory keeps it: {OAUTH_CLIENT_ID: a, OAUTH_CLIENT_SECRET: s} is stored as
    // {OAUTH_CLIENT_ID: a}.
    if (key == clientSecretKey)
        return std::nullopt;
    if (key == AppConfigKeys::windows && value.is_object() && value.contains(clientSecretKey.toStdString())) {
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
    // Loops over a copy taken up front, so writes made while a save is suspended do not touch the
    // loop.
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

std::optional<QString> AppConfigService::kioskSocketUrl() const
{
    // An empty own value counts as unset and falls back to the main address.
    if (const auto own = _optionalText(AppConfigKeys::kioskSocketUrl); own && !own->isEmpty())
        return own;
    const auto main = socketUrl();
    if (!main || main->isEmpty())
        return std::nullopt;
    auto base = *main;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/com.norvake.kiosk");
}

std::optional<QString> AppConfigService::_optionalText(const QString &key) const
{
    const auto value = read(key);
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get<std::string>());
}

QString AppConfigService::_windowsText(const QString &key) const
{
    const auto windows = read(AppConfigKeys::windows);
    // A "windows" that is not an object, a missing key or a non-text value all give the empty
    // text.
    const auto it = windows.is_object() ? windows.find(key.toStdString()) : windows.end();
    return it != windows.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QStringList AppConfigService::oauthScopes() const
{
    const auto scopes = read(AppConfigKeys::oauthScopes);
    if (!scopes.is_array())
        throw NvException(QStringLiteral("OAUTH_SCOPES must be a list"));
    QStringList list;
    for (const auto &scope : scopes)
        list << QString::fromStdString(scope.get<std::string>());
    return list;
}

QCoro::Task<> AppConfigService::_writeText(QString key, std::optional<QString> value)
{
    // No value is stored as JSON null rather than removing the key.
    Json json = value ? Json(value->toStdString()) : Json();
    co_await write(std::move(key), std::move(json));
}

QCoro::Task<> AppConfigService::setDocumentsPath(QString path)
{
    return _writeText(AppConfigKeys::documentsPath, std::move(path));
}

QCoro::Task<> AppConfigService::setDeviceUUID(QString value)
{
    return _writeText(AppConfigKeys::deviceUUID, std::move(value));
}

QCoro::Task<> AppConfigService::setStavoUrl(QString url)
{
    return _writeText(AppConfigKeys::stavoUrl, std::move(url));
}

QCoro::Task<> AppConfigService::setEventId(std::optional<QString> eventId)
{
    return _writeText(AppConfigKeys::eventId, std::move(eventId));
}

QCoro::Task<> AppConfigService::setSocketUrl(std::optional<QString> url)
{
    return _writeText(AppConfigKeys::socketUrl, std::move(url));
}

QCoro::Task<> AppConfigService::setLocale(QLocale locale)
{
    // "de_CH" splits into "de" and "CH". A name with no "_" gives an empty country text, which is
    // stored as an empty string, not null.
    const auto parts = locale.name().split(QLatin1Char('_'));
    // Built before each co_await: see the README on GCC 12.
    std::optional<QString> language = parts.value(0);
    co_await _writeText(AppConfigKeys::languageCode, std::move(language));
    std::optional<QString> country = parts.value(1);
    co_await _writeText(AppConfigKeys::countryCode, std::move(country));
}

std::optional<QLocale> AppConfigService::locale() const
{
    const auto language = readText(AppConfigKeys::languageCode);
    if (language.isEmpty())
        return std::nullopt;
    const auto country = readText(AppConfigKeys::countryCode);
    // Rebuilds "language_country", so "de" and "CH" give QLocale("de_CH"); an empty country gives
    // the language alone.
    return QLocale(country.isEmpty() ? language : language + QLatin1Char('_') + country);
}

bool AppConfigService::openHintsCache() const
{
    const auto value = read(AppConfigKeys::openHintsCache);
    // Only a JSON true reads as on; a text "true" or a number reads as off.
    return value.is_boolean() && value.get<bool>();
}

QCoro::Task<> AppConfigService::setOpenHintsCache(bool on)
{
    return write(AppConfigKeys::openHintsCache, Json(on));
}

std::optional<QString> AppConfigService::hallVenueId(const QString &eventId) const
{
    const auto halls = read(AppConfigKeys::hallVenues);
    const auto it = halls.is_object() ? halls.find(eventId.toStdString()) : halls.end();
    if (it == halls.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QCoro::Task<> AppConfigService::setHallVenueId(QString eventId, std::optional<QString> venueId)
{
    // Rewrites the whole per-event map. A non-object is replaced by an empty one, a venue sets the
    // event's entry and none removes it: {e1: v1} with (e2, v2) becomes {e1: v1, e2: v2}.
    auto halls = read(AppConfigKeys::hallVenues);
    if (!halls.is_object())
        halls = Json::object();
    if (venueId)
        halls[eventId.toStdString()] = venueId->toStdString();
    else
        halls.erase(eventId.toStdString());
    co_await write(AppConfigKeys::hallVenues, std::move(halls));
}

bool AppConfigService::followProgramme() const
{
    const auto value = read(AppConfigKeys::followProgramme);
    return value.is_boolean() && value.get<bool>();
}

QCoro::Task<> AppConfigService::setFollowProgramme(bool on)
{
    return write(AppConfigKeys::followProgramme, Json(on));
}

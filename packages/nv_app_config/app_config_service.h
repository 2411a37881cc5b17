#pragma once

#include "app_config.h"
#include "app_config_docstore.h"
#include "app_config_keys.h"

#include <QLocale>

#include <functional>
#include <memory>

class QNetworkAccessManager;

// Loads the configuration at start from the packaged asset, the local store and the remote
// configuration, in that order (a later layer wins), and writes every change through to the store.
//
// The OAuth client secret never reaches the store, neither at the top level nor inside "windows":
// it always comes from the asset, which is read at every start.
class AppConfigService {
public:
    static inline const QString clientSecretKey = AppConfigKeys::oauthClientSecret;

    AppConfigService(std::shared_ptr<AppConfigDocstore> store, std::shared_ptr<QNetworkAccessManager> http,
                     std::optional<QString> asset);

    QCoro::Task<> init(std::function<void(AppConfigService &)> afterLoad);
    QCoro::Task<> loadStr(std::optional<QString> text);
    QCoro::Task<> loadDb(std::shared_ptr<AppConfigDocstore> store);
    QCoro::Task<> loadFromWeb(std::shared_ptr<QNetworkAccessManager> http);
    QCoro::Task<> saveToDb();

    Json read(const QString &key) const { return _config.read(key); }
    // The text under `key`; the empty text when there is none or it is not a text.
    QString readText(const QString &key) const
    {
        const auto value = read(key);
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
    }
    // Sets the value and stores it; a failing store fails the call, the value stays in memory.
    QCoro::Task<> write(QString key, Json value);
    AppConfig &appConfigMap() { return _config; }

    // Typed access to the keys the program uses. A text that is absent, null or not a text reads as
    // the empty text (or as none where the type says so); a setter stores the value as write() does.
    QString documentsPath() const { return readText(AppConfigKeys::documentsPath); }
    QCoro::Task<> setDocumentsPath(QString path);
    std::optional<QString> deviceUUID() const { return _optionalText(AppConfigKeys::deviceUUID); }
    QCoro::Task<> setDeviceUUID(QString value);
    QString hostDirectory() const { return readText(AppConfigKeys::hostDirectory); }
    QString appBucketPrefix() const { return readText(AppConfigKeys::appBucketPrefix); }
    // The address of the current event's configuration; the empty text while no event is chosen.
    QString stavoUrl() const { return readText(AppConfigKeys::stavoUrl); }
    QCoro::Task<> setStavoUrl(QString url);
    // The event ID last confirmed; null once the event is cleared.
    QString eventId() const { return readText(AppConfigKeys::eventId); }
    QCoro::Task<> setEventId(std::optional<QString> eventId);
    // The main socket server's address: the one the main link opens, copied from the event's
    // configuration when an event is taken up; null once the event is cleared.
    std::optional<QString> socketUrl() const { return _optionalText(AppConfigKeys::socketUrl); }
    QCoro::Task<> setSocketUrl(std::optional<QString> url);
    // The kiosk socket server's address: "kioskSocketUrl" when set, else the main socket address
    // followed by "/com.norvake.kiosk"; none without either.
    std::optional<QString> kioskSocketUrl() const;
    // The desktop sign-in's values inside "windows".
    QString oauthClientId() const { return _windowsText(AppConfigKeys::oauthClientId); }
    QString oauthClientSecret() const { return _windowsText(AppConfigKeys::oauthClientSecret); }
    QString oauthRedirectUri() const { return _windowsText(AppConfigKeys::oauthRedirectUri); }
    // The scopes asked for at sign-in; fails when "OAUTH_SCOPES" is not a list.
    QStringList oauthScopes() const;
    QCoro::Task<> setLocale(QLocale locale);
    // The language the operator picked ("languageCode", "countryCode"); none while none is stored.
    std::optional<QLocale> locale() const;
    // The settings page's one switch; false when absent.
    bool openHintsCache() const;
    QCoro::Task<> setOpenHintsCache(bool on);
    // The venue identifier of the hall this computer stands in, for the event; nothing when it
    // stands in none.
    std::optional<QString> hallVenueId(const QString &eventId) const;
    QCoro::Task<> setHallVenueId(QString eventId, std::optional<QString> venueId);
    bool followProgramme() const;
    QCoro::Task<> setFollowProgramme(bool on);
    QString installerUrl() const { return readText(AppConfigKeys::installerUrl); }
    QString installerPublisherSha256() const { return readText(AppConfigKeys::installerPublisherSha256); }

private:
    std::optional<QString> _optionalText(const QString &key) const;
    QString _windowsText(const QString &key) const;
    QCoro::Task<> _writeText(QString key, std::optional<QString> value);
    // What the store may hold of a pair; empty when nothing of it may be stored.
    static std::optional<Json> _storable(const QString &key, const Json &value);
    void _restoreAssetSecret();

    AppConfig _config;
    std::shared_ptr<AppConfigDocstore> _store;
    std::shared_ptr<QNetworkAccessManager> _http;
    std::optional<QString> _asset;
    Json _assetSecret; // the asset's "windows" client secret, if any
};

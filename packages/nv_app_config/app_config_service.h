#pragma once

#include "app_config.h"
#include "app_config_docstore.h"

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
    static inline const QString clientSecretKey = QStringLiteral("OAUTH_CLIENT_SECRET");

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

    std::optional<QString> deviceUUID() const;
    QCoro::Task<> setDeviceUUID(QString value);
    QCoro::Task<> setLocale(QLocale locale);

private:
    // What the store may hold of a pair; empty when nothing of it may be stored.
    static std::optional<Json> _storable(const QString &key, const Json &value);
    void _restoreAssetSecret();

    AppConfig _config;
    std::shared_ptr<AppConfigDocstore> _store;
    std::shared_ptr<QNetworkAccessManager> _http;
    std::optional<QString> _asset;
    Json _assetSecret; // the asset's "windows" client secret, if any
};

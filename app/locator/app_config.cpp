/*
 * Builds the configuration service at startup: registers its store for the documents folder,
 * initialises the service from the bundled default file with a hook that lifts the "windows"
 * values to the top level, records the folder and device identifier, then registers the service
 * and returns its map.
 */
#include "app_config.h"

#include "base_and_locator/setup.h"
#include "core/utilities/asset_helper.h"
#include "nv_device_info_helper/device_info_helper.h"

#include <QNetworkAccessManager>

namespace {

// The desktop values of "windows" are copied to the top level.
void copyWindowsValues(AppConfigService &service)
{
    const auto windows = service.read(AppConfigKeys::windows);
    // A missing "windows" entry, or one that is not a JSON object, leaves the map unchanged.
    if (!windows.is_object())
        return;
    // Each key is written under the same name at the top level, so windows.x becomes x.
    for (const auto &[key, value] : windows.items())
        service.appConfigMap().write(QString::fromStdString(key), value);
}

} // namespace

QCoro::Task<Json> setupAppConfig(QString directory)
{
    // Built before the co_await: see the README on capturing lambdas in coroutines.
    std::function<std::shared_ptr<AppConfigDocstore>()> store = [directory] { return std::make_shared<AppConfigDocstore>(directory); };
    co_await setup<AppConfigDocstore>(std::move(store));
    const auto asset = AssetHelper::readText(QStringLiteral("assets/json/app_config.json"));
    auto http = std::make_shared<QNetworkAccessManager>();
    auto service = std::make_shared<AppConfigService>(locate<AppConfigDocstore>(), http, asset);
    co_await service->init(copyWindowsValues);
    co_await initAppConfig(service, directory);
    // Registered only after initAppConfig finishes, so no lookup sees a service without its
    // documents path.
    Locator::instance().registerSingleton(service);
    co_return service->appConfigMap().map();
}

QCoro::Task<> initAppConfig(std::shared_ptr<AppConfigService> service, QString directory)
{
    co_await service->setDocumentsPath(directory);
    // An identifier already stored is kept across starts.
    if (!service->deviceUUID())
        co_await service->setDeviceUUID(DeviceInfoHelper::uuid());
}

#pragma once

#include "base_and_locator/locator.h"
#include "core/utilities/event_take_up.h"
#include "locator/host_plugins_registration.h"
#include "locator/locator.h"
#include "nv_app_config/app_config_service.h"
#include "nv_oauth/windows_oauth_helper.h"
#include "plugins/secure_storage_plugin.h"
#include "support/dev_servers.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"

// Leaves `documents` as a sign-in of the real program leaves it: `eventCode` taken up, its tokens
// in the keyring under the program's own service name. The program started on that folder is
// signed in from its first page. Sets STAVO_DOCUMENTS_DIR for this process.
inline void storeSignIn(DevServers &servers, const QString &documents, const QString &eventCode)
{
    qputenv("STAVO_DOCUMENTS_DIR", documents.toLocal8Bit());
    FakeHost host;
    auto plugins = host.plugins();
    const auto keychain = std::make_shared<KeychainSecureStoragePlugin>(QStringLiteral("Stavo"));
    plugins.secureStorage = keychain;
    Locator::instance().reset();
    registerHostPlugins(plugins);
    runTask(setupLocator(), 15000);
    const auto config = locate<AppConfigService>();
    runTask(config->write(QStringLiteral("appBucketPrefix"), servers.info["appBucketPrefix"]));
    runTask(config->setEventId(eventCode));
    runTask(locate<EventTakeUp>()->takeUp(servers.address("api") + QStringLiteral("/config/") + eventCode), 15000);
    const auto tokens = servers.signIn();
    runTask(keychain->write(WindowsOAuthHelper::accessTokenKey, QString::fromStdString(tokens.value("access_token", std::string()))));
    runTask(keychain->write(WindowsOAuthHelper::refreshTokenKey, QString::fromStdString(tokens.value("refresh_token", std::string()))));
    Locator::instance().reset();
}

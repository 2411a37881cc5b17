/*
 * Hands each of the host's eight plug-ins to the registry as a singleton.
 */
#include "host_plugins_registration.h"

#include "base_and_locator/locator.h"

void registerHostPlugins(const HostPlugins &plugins)
{
    auto &locator = Locator::instance();
    // setupLocator's factories locate the connectivity, browser and secure-storage plug-ins, so
    // these registrations must come before those factories run.
    locator.registerSingleton<ConnectivityPlugin>(plugins.connectivity);
    locator.registerSingleton<SecureStoragePlugin>(plugins.secureStorage);
    locator.registerSingleton<HotKeyPlugin>(plugins.hotKeys);
    locator.registerSingleton<PermissionPlugin>(plugins.permissions);
    locator.registerSingleton<BrowserPlugin>(plugins.browser);
    locator.registerSingleton<WindowInfoPlugin>(plugins.windowInfo);
    locator.registerSingleton<WindowFrontPlugin>(plugins.windowFront);
    locator.registerSingleton<CodeSignaturePlugin>(plugins.codeSignature);
}

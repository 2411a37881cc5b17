#pragma once

#include "base_and_locator/locator.h"
#include "plugin_api/host_plugins.h"

namespace ConnectivityHelper {
// false exactly when the platform reports no network connection of any kind.
inline bool hasConnectivity()
{
    return locate<ConnectivityPlugin>()->isConnected();
}
} // namespace ConnectivityHelper

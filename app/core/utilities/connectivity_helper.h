#pragma once

#include "plugin_api/host_plugins.h"

namespace ConnectivityHelper {
// false exactly when the platform reports no network connection of any kind.
inline bool hasConnectivity(const ConnectivityPlugin &connectivity)
{
    return connectivity.isConnected();
}
} // namespace ConnectivityHelper

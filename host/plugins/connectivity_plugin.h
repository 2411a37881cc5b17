#pragma once

#include "plugin_api/host_plugins.h"

// Connectivity from QNetworkInformation. Without a backend, or while reachability is unknown,
// the machine counts as connected: only a definite "disconnected" refuses requests.
class QtConnectivityPlugin : public ConnectivityPlugin {
public:
    QtConnectivityPlugin();
    bool isConnected() const override;
};

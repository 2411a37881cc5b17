#pragma once

#include "plugin_api/host_plugins.h"

// Connectivity from QNetworkInformation. Without a backend, or while reachability is unknown,
// the machine counts as connected: only a definite "disconnected" refuses requests. The backend is
// loaded at the first question, not at start-up, where it would delay the first frame.
class QtConnectivityPlugin : public ConnectivityPlugin {
public:
    bool isConnected() const override;

private:
    mutable bool _backendTried = false;
};

/*
 * Tells whether the network is reachable from Qt's network information, loading a backend on the
 * first call.
 */
#include "connectivity_plugin.h"

#include <QNetworkInformation>

#include <utility>

bool QtConnectivityPlugin::isConnected() const
{
    // std::exchange returns the old flag, so the backend load is attempted only once, whether or
    // not it succeeds.
    if (!std::exchange(_backendTried, true))
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const auto *information = QNetworkInformation::instance();
    return !information || information->reachability() != QNetworkInformation::Reachability::Disconnected;
}

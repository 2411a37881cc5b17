#include "connectivity_plugin.h"

#include <QNetworkInformation>

QtConnectivityPlugin::QtConnectivityPlugin()
{
    QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
}

bool QtConnectivityPlugin::isConnected() const
{
    const auto *information = QNetworkInformation::instance();
    return !information || information->reachability() != QNetworkInformation::Reachability::Disconnected;
}

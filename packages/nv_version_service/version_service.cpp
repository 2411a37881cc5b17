/*
 * The zero-delay timer defers the platform call to the event loop, so a new service is empty until
 * changed() fires.
 */
#include "version_service.h"

#include <QTimer>

VersionService::VersionService(std::function<PackageInfo()> platform)
{
    QTimer::singleShot(0, this, [this, platform = std::move(platform)] {
        _info = platform();
        Q_EMIT changed();
    });
}

QString VersionService::getBuildNumber() const
{
    if (_info.buildNumber.isEmpty())
        return {};
    return QLatin1Char('(') + _info.buildNumber + QLatin1Char(')');
}

/*
 * Builds the program's folder paths by joining names under "stavo" in the documents path of the
 * registered AppConfigService, written with the platform's native separators.
 */
#include "path_helper.h"

#include "base_and_locator/locator.h"
#include "nv_app_config/app_config_service.h"

#include <QDir>

namespace PathHelper {

namespace {
QString join(const QString &base, const QString &name)
{
    // QDir::filePath returns an absolute name unchanged instead of joining it to the base.
    return QDir::toNativeSeparators(QDir(base).filePath(name));
}
} // namespace

QString docPath()
{
    return join(locate<AppConfigService>()->documentsPath(), QStringLiteral("stavo"));
}

QString filePath(const QString &name)
{
    return join(docPath(), name);
}

QString imageCachePath()
{
    return join(docPath(), QStringLiteral("image_cache"));
}

QString instllPackagePath()
{
    return join(docPath(), QStringLiteral("install_package"));
}

} // namespace PathHelper

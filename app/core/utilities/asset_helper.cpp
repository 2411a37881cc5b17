/*
 * Finds the data folder, taken from STAVO_DATA_DIR when that is set and non-empty and otherwise
 * the "data" folder beside the executable, and reads assets from it as UTF-8 text.
 */
#include "asset_helper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace AssetHelper {

QString dataDirectory()
{
    const auto overridden = qEnvironmentVariable("STAVO_DATA_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
}

std::optional<QString> readText(const QString &relativePath)
{
    QFile file(QDir(dataDirectory()).filePath(relativePath));
    // Any open failure, a missing file included, gives nothing, and the reason is not kept.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll());
}

} // namespace AssetHelper

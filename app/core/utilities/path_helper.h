#pragma once

#include <QString>

// The program's folders, all under the documents folder's "stavo".
namespace PathHelper {
QString docPath();
QString filePath(const QString &name);
QString imageCachePath();
QString instllPackagePath();
} // namespace PathHelper

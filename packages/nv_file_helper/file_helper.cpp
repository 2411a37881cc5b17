/*
 * mkpath also succeeds when the folder already exists; any other failure throws NvException.
 */
#include "file_helper.h"

#include "nv_exception/nv_exception.h"

#include <QDir>

namespace FileHelper {

QCoro::Task<QString> createDirectory(QString path)
{
    if (!QDir().mkpath(path))
        throw NvException(QStringLiteral("cannot create the folder %1").arg(path));
    co_return path;
}

} // namespace FileHelper

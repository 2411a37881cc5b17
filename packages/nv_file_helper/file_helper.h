#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace FileHelper {
// The directory at `path`, created with all missing parents when absent.
QCoro::Task<QString> createDirectory(QString path);
} // namespace FileHelper

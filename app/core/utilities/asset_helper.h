#pragma once

#include <QString>

#include <optional>

// The files that ship with the program in the data folder beside the executable, such as
// "assets/json/app_config.json": a deployment can change them without rebuilding.
// STAVO_DATA_DIR replaces the data folder (tests use it).
namespace AssetHelper {
QString dataDirectory();
// The asset's text, or nothing when it cannot be read.
std::optional<QString> readText(const QString &relativePath);
} // namespace AssetHelper

#pragma once

#include <QString>

namespace DeviceInfoHelper {
// A new random (version 4) UUID in its usual 36-character text form.
QString uuid();
} // namespace DeviceInfoHelper

/*
 * Makes a random UUID text without braces, fresh on each call.
 */
#include "device_info_helper.h"

#include <QUuid>

namespace DeviceInfoHelper {

QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace DeviceInfoHelper

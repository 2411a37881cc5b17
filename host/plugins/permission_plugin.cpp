/*
 * Grants storage and denies every other permission; request asks nothing and answers as status
 * does.
 */
#include "permission_plugin.h"

QCoro::Task<PermissionStatus> DesktopPermissionPlugin::request(Permission permission)
{
    co_return co_await status(permission);
}

QCoro::Task<PermissionStatus> DesktopPermissionPlugin::status(Permission permission)
{
    switch (permission) {
    case Permission::storage:
        co_return PermissionStatus::granted;
    }
    // Reached for any permission other than storage.
    co_return PermissionStatus::denied;
}

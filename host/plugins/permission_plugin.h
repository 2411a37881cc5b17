#pragma once

#include "plugin_api/host_plugins.h"

// On the desktop the program may use the user's own folders without asking: storage is granted.
class DesktopPermissionPlugin : public PermissionPlugin {
public:
    QCoro::Task<PermissionStatus> request(Permission permission) override;
    QCoro::Task<PermissionStatus> status(Permission permission) override;
};

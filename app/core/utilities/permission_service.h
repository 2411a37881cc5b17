#pragma once

#include "plugin_api/host_plugins.h"

#include <functional>
#include <memory>

// Asks the operating system for the storage permission.
class PermissionsService {
public:
    explicit PermissionsService(std::shared_ptr<PermissionPlugin> permissions);

    // true when granted; otherwise `onDenied` has run.
    QCoro::Task<bool> requestPermission(std::function<void()> onDenied);

private:
    QCoro::Task<bool> _requestPermission();

    std::shared_ptr<PermissionPlugin> _permissions;
};

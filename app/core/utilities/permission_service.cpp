/*
 * Requests the storage permission through the injected plugin and counts it as granted only when
 * the status read afterwards says so; on refusal, the caller's callback runs.
 */
#include "permission_service.h"

PermissionsService::PermissionsService(std::shared_ptr<PermissionPlugin> permissions)
    : _permissions(std::move(permissions))
{
}

QCoro::Task<bool> PermissionsService::requestPermission(std::function<void()> onDenied)
{
    const bool granted = co_await _requestPermission();
    if (!granted && onDenied)
        onDenied();
    co_return granted;
}

QCoro::Task<bool> PermissionsService::_requestPermission()
{
    co_await _permissions->request(Permission::storage);
    co_return co_await _permissions->status(Permission::storage) == PermissionStatus::granted;
}

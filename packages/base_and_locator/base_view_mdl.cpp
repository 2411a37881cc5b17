/*
 * Notification and disposal for view models: listeners hear notified(), then onNotifyFunctions
 * run; disposal reaches child models first and then cuts every listener off.
 */
#include "base_view_mdl.h"

#include <QDebug>

#include <exception>

BaseViewMdl::BaseViewMdl() = default;
BaseViewMdl::~BaseViewMdl() = default;

void BaseViewMdl::notifyListeners()
{
    if (_disposed)
        return;
    // An exception from a directly connected slot is logged and swallowed, so the registered
    // functions still run.
    try {
        Q_EMIT notified();
    } catch (const std::exception &e) {
        qDebug().noquote() << "error while notifying listeners:" << e.what();
    } catch (...) {
        qDebug().noquote() << "error while notifying listeners";
    }
    _invokeOnNotifyFunctions();
}

void BaseViewMdl::_invokeOnNotifyFunctions()
{
    // A copy: a function may change the list while it runs.
    const auto functions = onNotifyFunctions;
    for (const auto &function : functions)
        function(*this);
}

void BaseViewMdl::dispose()
{
    if (_disposed)
        return;
    for (const auto &child : childModels)
        child->dispose();
    _disposed = true;
    disconnect(this, &BaseViewMdl::notified, nullptr, nullptr);
}

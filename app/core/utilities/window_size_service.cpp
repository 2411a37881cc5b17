/*
 * Sets a fixed minimum window size of 1300 by 700 once at start, but only when the platform
 * reports a screen frame for the window.
 */
#include "window_size_service.h"

WindowSizeService::WindowSizeService(std::shared_ptr<WindowInfoPlugin> window)
    : _window(std::move(window))
{
}

QCoro::Task<> WindowSizeService::initialize()
{
    _setWindowSize(_getPlatformWindow());
    co_return;
}

WindowInfo WindowSizeService::_getPlatformWindow() const
{
    return _window->windowInfo();
}

void WindowSizeService::_setWindowSize(const WindowInfo &window)
{
    // Without a screen the host's own minimum stays.
    if (window.screenFrame)
        _window->setMinimumSize(minimumSize);
}

#pragma once

#include "plugin_api/host_plugins.h"

#include <memory>

// Sets the window's minimum size at start, when the window is on a screen.
class WindowSizeService {
public:
    static constexpr QSize minimumSize{1300, 700};

    explicit WindowSizeService(std::shared_ptr<WindowInfoPlugin> window);
    QCoro::Task<> initialize();

private:
    WindowInfo _getPlatformWindow() const;
    void _setWindowSize(const WindowInfo &window);

    std::shared_ptr<WindowInfoPlugin> _window;
};

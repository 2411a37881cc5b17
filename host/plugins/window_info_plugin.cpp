/*
 * Reports the main window's frame, pixel ratio and screen geometry, and sets its minimum size;
 * once the window is gone, it reports default values and ignores size changes.
 */
#include "window_info_plugin.h"

#include <QScreen>
#include <QWidget>

MainWindowInfoPlugin::MainWindowInfoPlugin(QWidget *window)
    : _window(window)
{
}

WindowInfo MainWindowInfoPlugin::windowInfo() const
{
    WindowInfo info;
    if (!_window)
        return info;
    info.frame = _window->frameGeometry();
    info.scaleFactor = _window->devicePixelRatioF();
    if (const auto *screen = _window->screen())
        info.screenFrame = screen->geometry();
    return info;
}

void MainWindowInfoPlugin::setMinimumSize(QSize logicalSize)
{
    if (_window)
        _window->setMinimumSize(logicalSize);
}

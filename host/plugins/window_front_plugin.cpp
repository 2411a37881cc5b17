/*
 * Brings the main window forward: restores it if minimized, otherwise shows it, then raises and
 * activates it.
 */
#include "window_front_plugin.h"

#include <QWidget>

MainWindowFrontPlugin::MainWindowFrontPlugin(QWidget *window)
    : _window(window)
{
}

void MainWindowFrontPlugin::bringToFront()
{
    if (!_window)
        return;
    if (_window->isMinimized())
        _window->showNormal();
    else
        _window->show();
    _window->raise();
    _window->activateWindow();
}

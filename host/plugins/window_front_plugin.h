/*
 * Front plugin for one main window, held by QPointer so a destroyed window reads as null.
 */
#pragma once

#include "plugin_api/host_plugins.h"

#include <QPointer>

class QWidget;

class MainWindowFrontPlugin : public WindowFrontPlugin {
public:
    explicit MainWindowFrontPlugin(QWidget *window);
    void bringToFront() override;

private:
    QPointer<QWidget> _window;
};

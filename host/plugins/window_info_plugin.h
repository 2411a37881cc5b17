#pragma once

#include "plugin_api/host_plugins.h"

#include <QPointer>

class QWidget;

// Information about the main window, and its minimum size.
class MainWindowInfoPlugin : public WindowInfoPlugin {
public:
    explicit MainWindowInfoPlugin(QWidget *window);
    WindowInfo windowInfo() const override;
    void setMinimumSize(QSize logicalSize) override;

private:
    QPointer<QWidget> _window;
};

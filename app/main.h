#pragma once

#include "plugin_api/module_api.h"

#include <QCoro/QCoroTask>

class QWidget;

// The module's start-up, each step awaited: bind to the host, clear left-over hot keys, fill the
// registry, set the minimum window size, show the root view (handed to `showRoot`).
QCoro::Task<> appMain(QStringList arguments, HostPlugins plugins, std::function<void(QWidget *)> showRoot);

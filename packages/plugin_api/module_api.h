#pragma once

#include "host_plugins.h"

#include <QStringList>

#include <functional>

class QWidget;

// What the host hands the application module when it starts it.
struct ModuleStart {
    QStringList arguments;                  // the command line without the program's own path
    HostPlugins plugins;
    std::function<void(QWidget *)> showRoot; // puts the module's root view into the main window
    std::function<void(QString)> fail;       // the module could not start: the host reports it and exits
};

// The module's one exported entry point, resolved by name. It returns at once; start-up goes on
// in the event loop and ends with showRoot or fail.
using ModuleEntry = void (*)(const ModuleStart *start);
inline constexpr char moduleEntryName[] = "stavoModuleMain";

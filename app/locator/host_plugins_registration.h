#pragma once

#include "plugin_api/host_plugins.h"

// Puts the host's plug-ins into the registry, each under its interface type.
void registerHostPlugins(const HostPlugins &plugins);

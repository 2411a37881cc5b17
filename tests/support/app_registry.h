#pragma once

#include "base_and_locator/locator.h"
#include "fake_plugins.h"
#include "locator/host_plugins_registration.h"
#include "locator/locator.h"
#include "run_task.h"

// The module's registry as start-up fills it, over fake host plug-ins. Reset for every test case.
struct AppRegistry {
    FakeHost host;

    AppRegistry()
    {
        Locator::instance().reset();
        registerHostPlugins(host.plugins());
        runTask(setupLocator());
    }
    ~AppRegistry() { Locator::instance().reset(); }
};

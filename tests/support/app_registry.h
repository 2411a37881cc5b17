#pragma once

#include "base_and_locator/locator.h"
#include "fake_plugins.h"
#include "locator/host_plugins_registration.h"
#include "locator/locator.h"
#include "run_task.h"

#include <QTemporaryDir>

// The module's registry as start-up fills it, over fake host plug-ins and an empty documents folder
// of its own (or the given one, which outlives the registry). Reset for every test case.
struct AppRegistry {
    FakeHost host;
    QTemporaryDir documents;

    explicit AppRegistry(const QString &folder = QString())
    {
        qputenv("STAVO_DOCUMENTS_DIR", (folder.isEmpty() ? documents.path() : folder).toLocal8Bit());
        Locator::instance().reset();
        registerHostPlugins(host.plugins());
        runTask(setupLocator());
    }
    ~AppRegistry() { Locator::instance().reset(); }
};

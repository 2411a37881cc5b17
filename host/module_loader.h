#pragma once

#include "plugin_api/module_api.h"

#include <QLibrary>
#include <QString>

// Finds the application module in the data folder beside the executable and resolves its entry.
class ModuleLoader {
public:
    // "data/app" beside the executable; the platform's suffix is added by QLibrary.
    static QString defaultPath();

    explicit ModuleLoader(QString path);
    // The entry point, or nullptr with errorString() saying why.
    ModuleEntry load();
    QString errorString() const { return _error; }

private:
    QLibrary _library;
    QString _error;
};

/*
 * Loads the library at the given path with QLibrary and resolves moduleEntryName into a
 * ModuleEntry; whenever load() returns null, _error holds the reason.
 */
#include "module_loader.h"

#include <QCoreApplication>
#include <QDir>

QString ModuleLoader::defaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app"));
}

ModuleLoader::ModuleLoader(QString path)
    : _library(std::move(path))
{
}

ModuleEntry ModuleLoader::load()
{
    if (!_library.load()) {
        _error = QStringLiteral("cannot load the application module: ") + _library.errorString();
        return nullptr;
    }
    // A library that loads but lacks the symbol stays loaded; the message then comes from the
    // failed resolve.
    auto entry = reinterpret_cast<ModuleEntry>(_library.resolve(moduleEntryName));
    if (!entry)
        _error = QStringLiteral("the application module has no entry point: ") + _library.errorString();
    return entry;
}

#pragma once

#include <QStandardPaths>
#include <QString>

// The user's documents folder, where the program keeps its settings, stores and downloads.
// STAVO_DOCUMENTS_DIR replaces it (tests and the demo use their own folder); it also keys the
// single-instance lock, so one window runs per user and documents folder.
inline QString documentsFolder()
{
    const auto overridden = qEnvironmentVariable("STAVO_DOCUMENTS_DIR");
    if (!overridden.isEmpty())
        return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

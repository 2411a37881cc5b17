#pragma once

#include <QDir>
#include <QWidget>

// Saves a picture of `widget` as NAME.png when STAVO_SCREENSHOT_DIR is set, so that a person can
// look at what a test rendered.
inline void saveScreenshot(QWidget *widget, const QString &name)
{
    const auto folder = qEnvironmentVariable("STAVO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

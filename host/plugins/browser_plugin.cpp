#include "browser_plugin.h"

#include <QDesktopServices>
#include <QDir>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#include <shellapi.h>
#endif

bool DesktopBrowserPlugin::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool DesktopBrowserPlugin::openFile(const QString &path)
{
#if defined(Q_OS_WIN)
    // The file's own "open" verb: no command line is built, so nothing in the name is run.
    const auto native = QDir::toNativeSeparators(path).toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", native.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

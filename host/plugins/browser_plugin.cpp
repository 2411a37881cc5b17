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
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC; // the call returns only once the start has been handed over
    info.lpVerb = L"open";
    info.lpFile = native.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) != FALSE;
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

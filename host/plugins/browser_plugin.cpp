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
    // The default verb of the file's type (null): the registered application's own choice, which is
    // not always "open" (viewers that "show" a presentation). No command line is built, so nothing
    // in the name is run; no dialog of the shell stands in for the false returned here.
    const auto native = QDir::toNativeSeparators(path).toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI; // returns once the start has been handed over
    info.lpVerb = nullptr;
    info.lpFile = native.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ::ShellExecuteExW(&info) != FALSE;
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}

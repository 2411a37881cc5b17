#include "browser_plugin.h"

#include <QDesktopServices>

bool DesktopBrowserPlugin::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

#pragma once

#include "plugin_api/host_plugins.h"

// Opens addresses with the desktop's default handler, the system browser for http and https, and
// local files with their default application.
class DesktopBrowserPlugin : public BrowserPlugin {
public:
    bool openUrl(const QUrl &url) override;
    bool openFile(const QString &path) override;
};

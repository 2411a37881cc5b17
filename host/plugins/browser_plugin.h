#pragma once

#include "plugin_api/host_plugins.h"

// Opens addresses with the desktop's default handler, the system browser for http and https.
class DesktopBrowserPlugin : public BrowserPlugin {
public:
    bool openUrl(const QUrl &url) override;
};

#pragma once

#include "base_and_locator/base_view_mdl.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <memory>

class AppConfigService;
class VersionService;

// The settings page: the program's version, the current language, the way to the language and
// debug pages, and the "Open hints cache" switch.
class SettingsPageViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    SettingsPageViewMdl(std::shared_ptr<VersionService> versionService, std::shared_ptr<AppConfigService> config);

    // Shows the loading indicator for one notification, then the list.
    QCoro::Task<> init();
    bool loading() const { return _loading; }

    // The package version, or "Unknown" in the current language while the platform has not told it.
    QString version() const;
    // "(38)", or empty without a build number.
    QString build() const;
    // "Version: 1.3.13 (38)".
    QString versionText() const;
    QString languageName() const;

    bool openHintsCache() const;
    // Stores the switch; the row shows the new state at once.
    QCoro::Task<> setOpenHintsCache(bool on);
    // The row's switch was toggled.
    void onOpenHintsCacheToggled(bool on);

private:
    std::shared_ptr<VersionService> _versionService;
    std::shared_ptr<AppConfigService> _config;
    bool _loading = false;
};

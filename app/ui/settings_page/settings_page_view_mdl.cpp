/*
 * Supplies the settings page with its texts and the "Open hints cache" flag, reading the version
 * from VersionService and the flag from AppConfigService, and notifies listeners so the page
 * re-renders when either changes.
 */
#include "settings_page_view_mdl.h"

#include "i18n/i18n.h"
#include "nv_app_config/app_config_service.h"
#include "nv_async/unawaited.h"
#include "nv_version_service/version_service.h"

Q_LOGGING_CATEGORY(lcSettingsPageOpenHintsCache, "SettingsPageViewMdl>openHintsCache")

SettingsPageViewMdl::SettingsPageViewMdl(std::shared_ptr<VersionService> versionService, std::shared_ptr<AppConfigService> config)
    : _versionService(std::move(versionService))
    , _config(std::move(config))
{
    // The version arrives from the platform after start-up.
    connect(_versionService.get(), &VersionService::changed, this, &SettingsPageViewMdl::notifyListeners);
}

QCoro::Task<> SettingsPageViewMdl::init()
{
    auto self = selfAs<SettingsPageViewMdl>();
    // Two notifications in a row: listeners render the loading state once, then the list.
    _loading = true;
    notifyListeners();
    _loading = false;
    notifyListeners();
    co_return;
}

QString SettingsPageViewMdl::version() const
{
    const auto version = _versionService->version();
    // An empty version string is replaced by the localized "unknown" label.
    return version.isEmpty() ? I18n::of().labelUnknown() : version;
}

QString SettingsPageViewMdl::build() const
{
    return _versionService->getBuildNumber();
}

QString SettingsPageViewMdl::versionText() const
{
    // Both parts go into the localized template; build() may be empty.
    return I18n::of().settingsPageVersion(version(), build());
}

QString SettingsPageViewMdl::languageName() const
{
    return I18n::of().settingsPageLanguageName();
}

bool SettingsPageViewMdl::openHintsCache() const
{
    return _config->openHintsCache();
}

QCoro::Task<> SettingsPageViewMdl::setOpenHintsCache(bool on)
{
    auto self = selfAs<SettingsPageViewMdl>();
    // The local copy of the shared pointer keeps the config service alive across the co_await.
    auto config = _config;
    co_await config->setOpenHintsCache(on);
    // Listeners are notified only after the store completes, so the re-render reads the saved
    // value.
    notifyListeners();
}

void SettingsPageViewMdl::onOpenHintsCacheToggled(bool on)
{
    // The switch handler cannot await; the task runs on its own, and lcSettingsPageOpenHintsCache
    // is the category handed to unawaited.
    unawaited(setOpenHintsCache(on), lcSettingsPageOpenHintsCache);
}

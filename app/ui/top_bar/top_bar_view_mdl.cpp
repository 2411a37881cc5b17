#include "top_bar_view_mdl.h"

#include "base_and_locator/locator.h"
#include "core/models/event_registration.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/fetch_stavo.h"
#include "core/utilities/header_helper.h"
#include "core/utilities/path_helper.h"
#include "core/utilities/root_layout_page_helper.h"
#include "i18n/i18n.h"
#include "nv_app_config/app_config_service.h"
#include "nv_version_service/version_service.h"
#include "plugin_api/host_plugins.h"

#include <QKeySequence>
#include <QLoggingCategory>
#include <QNetworkDiskCache>
#include <QUuid>

Q_LOGGING_CATEGORY(lcTopBarRefresh, "TopBarViewMdl>refresh")
Q_LOGGING_CATEGORY(lcTopBarInit, "TopBarViewMdl>init")

TopBarViewMdl::TopBarViewMdl(std::shared_ptr<VersionService> versionService)
    : _versionService(std::move(versionService))
{
}

bool TopBarViewMdl::isLogin() const
{
    return locate<AuthHelper>()->isLogin();
}

QString TopBarViewMdl::version() const
{
    const auto text = _versionService->version();
    return text.isEmpty() ? I18n::of().labelUnknown() : text;
}

QString TopBarViewMdl::build() const
{
    return _versionService->getBuildNumber();
}

QString TopBarViewMdl::title() const
{
    return I18n::of().topBarTitle(version(), build());
}

QString TopBarViewMdl::displayName() const
{
    return locate<EventRegistration>()->getDisplayName();
}

QString TopBarViewMdl::eventId() const
{
    return locate<AppConfigService>()->readText(QStringLiteral("eventID"));
}

QString TopBarViewMdl::stavoUrl() const
{
    return locate<AppConfigService>()->readText(QStringLiteral("stavoUrl"));
}

QCoro::Task<> TopBarViewMdl::init()
{
    auto self = selfAs<TopBarViewMdl>();
    std::optional<QString> failure;
    try {
        co_await HeaderHelper::initSocketAndStatusBar();
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (failure) {
        // The next successful run attaches and registers the hot keys.
        qCInfo(lcTopBarInit).noquote() << *failure;
        co_return;
    }
    if (isDisposed())
        co_return;
    locate<TopBarHelper>()->sub(std::static_pointer_cast<TopBarViewMdl>(self));
    if (isLogin())
        co_await setupHotKeys();
}

QCoro::Task<> TopBarViewMdl::setupHotKeys()
{
    auto self = selfAs<TopBarViewMdl>();
    const auto hotKeys = locate<HotKeyPlugin>();
    const auto helper = locate<RootLayoutPageHelper>();
    const auto makePage = pages;
    const auto topBars = locate<TopBarHelper>();
    for (const auto &previous : std::as_const(topBars->hotKeyIds))
        hotKeys->unregisterHotKey(previous);
    const QStringList ids{QUuid::createUuid().toString(QUuid::WithoutBraces), QUuid::createUuid().toString(QUuid::WithoutBraces)};
    hotKeys->registerHotKey(ids[0], QKeySequence(Qt::CTRL | Qt::Key_U), [helper, makePage] {
        if (makePage)
            helper->changePage(makePage(MenuPage::speaker));
    });
    hotKeys->registerHotKey(ids[1], QKeySequence(Qt::CTRL | Qt::Key_S), [helper, makePage] {
        if (makePage)
            helper->changePage(makePage(MenuPage::sessionRoom));
    });
    topBars->hotKeyIds = ids;
    co_return;
}

void TopBarViewMdl::refresh()
{
    notifyListeners();
    qCInfo(lcTopBarRefresh) << "refresh top bar";
}

void TopBarViewMdl::showPage(MenuPage page)
{
    if (page == MenuPage::home)
        locate<RootLayoutPageHelper>()->toHome();
    else if (pages)
        locate<RootLayoutPageHelper>()->changePage(pages(page));
}

QCoro::Task<> TopBarViewMdl::onRefreshPressed()
{
    auto self = selfAs<TopBarViewMdl>();
    QNetworkDiskCache cache;
    cache.setCacheDirectory(PathHelper::imageCachePath());
    const auto url = stavoUrl();
    const auto appConfig = locate<AppConfigService>();
    co_await fetchStavo(url, appConfig);
    cache.clear();
    showPage(MenuPage::home);
}

QCoro::Task<> TopBarViewMdl::onLogoutPressed()
{
    auto self = selfAs<TopBarViewMdl>();
    bool signedOut = false;
    const auto auth = locate<AuthHelper>();
    // Built before the co_await: see the README on GCC 12.
    std::function<void()> onLogoutSuccess = [&signedOut] { signedOut = true; };
    co_await auth->logout(std::move(onLogoutSuccess));
    if (!signedOut)
        co_return;
    locate<TopBarHelper>()->toRefresh();
    showPage(MenuPage::home);
    const auto hotKeys = locate<HotKeyPlugin>();
    co_await hotKeys->unregisterAll();
}

/*
 * View model of the top bar. It reads the title, version, name and event settings from its
 * services and runs the bar's asynchronous actions. init opens the socket and the status bar,
 * subscribes to the shared topBars record and, when signed in, replaces the hot keys. The refresh
 * and logout actions await their service calls and then go home. Each coroutine holds `self`, so
 * the model lives across its suspensions.
 */
#include "top_bar_view_mdl.h"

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

TopBarViewMdl::TopBarViewMdl(Services services)
    : _services(std::move(services))
{
}

bool TopBarViewMdl::isLogin() const
{
    return _services.auth->isLogin();
}

QString TopBarViewMdl::version() const
{
    const auto text = _services.versionService->version();
    // An empty version shows the localised "unknown" label.
    return text.isEmpty() ? I18n::of().labelUnknown() : text;
}

QString TopBarViewMdl::build() const
{
    return _services.versionService->getBuildNumber();
}

QString TopBarViewMdl::title() const
{
    return I18n::of().topBarTitle(version(), build());
}

QString TopBarViewMdl::displayName() const
{
    return _services.registration->getDisplayName();
}

QString TopBarViewMdl::eventId() const
{
    return _services.config->eventId();
}

QString TopBarViewMdl::stavoUrl() const
{
    return _services.config->stavoUrl();
}

QCoro::Task<> TopBarViewMdl::init()
{
    // Holding `self` keeps the model alive while it waits for the socket, even if the view drops
    // it meanwhile.
    auto self = selfAs<TopBarViewMdl>();
    std::optional<QString> failure;
    try {
        const auto header = _services.header;
        co_await header->initSocketAndStatusBar();
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    // A model disposed during the wait stops here, with no subscription and no hot keys.
    if (isDisposed())
        co_return;
    // Attached whatever became of the link, so that a later change (another event, a sign-in)
    // still reaches this top bar.
    _services.topBars->sub(std::static_pointer_cast<TopBarViewMdl>(self));
    if (failure) {
        // No hot keys in this run; the next successful one registers them.
        qCInfo(lcTopBarInit).noquote() << *failure;
        co_return;
    }
    if (isLogin())
        co_await setupHotKeys();
}

QCoro::Task<> TopBarViewMdl::setupHotKeys()
{
    auto self = selfAs<TopBarViewMdl>();
    const auto hotKeys = _services.hotKeys;
    const auto helper = _services.pageHelper;
    // `pages` is copied when the keys are set up, so a later change to it does not reach keys
    // already registered.
    const auto makePage = pages;
    const auto topBars = _services.topBars;
    // Hot key ids live in the shared topBars record, so the previous bar's pair is removed first
    // and only the latest pair stays registered.
    for (const auto &previous : std::as_const(topBars->hotKeyIds))
        hotKeys->unregisterHotKey(previous);
    // Fresh ids on each run keep one run's registrations apart from another's.
    const QStringList ids{QUuid::createUuid().toString(QUuid::WithoutBraces), QUuid::createUuid().toString(QUuid::WithoutBraces)};
    // The handlers capture copies of the helper and the page maker, not `this`. An empty page
    // maker makes the key do nothing.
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
    // Listeners rebuild from the model, so the bar shows the current title and name again.
    notifyListeners();
    qCInfo(lcTopBarRefresh) << "refresh top bar";
}

void TopBarViewMdl::showPage(MenuPage page)
{
    // Home goes through toHome. Any other page needs a page maker, and without one nothing
    // happens.
    if (page == MenuPage::home)
        _services.pageHelper->toHome();
    else if (pages)
        _services.pageHelper->changePage(pages(page));
}

QCoro::Task<> TopBarViewMdl::onRefreshPressed()
{
    auto self = selfAs<TopBarViewMdl>();
    // The cache is cleared only after fetchStavo finishes. If the fetch throws, the cache stays
    // and the page does not change.
    QNetworkDiskCache cache;
    cache.setCacheDirectory(PathHelper::imageCachePath());
    const auto url = stavoUrl();
    const auto takeUp = _services.takeUp;
    co_await fetchStavo(url, takeUp);
    cache.clear();
    showPage(MenuPage::home);
}

QCoro::Task<> TopBarViewMdl::onLogoutPressed()
{
    auto self = selfAs<TopBarViewMdl>();
    bool signedOut = false;
    const auto auth = _services.auth;
    // Built before the co_await: see the README on GCC 12.
    std::function<void()> onLogoutSuccess = [&signedOut] { signedOut = true; };
    co_await auth->logout(std::move(onLogoutSuccess));
    if (!signedOut)
        co_return;
    // The top bar follows the sign-out by itself (TopBarHelper).
    showPage(MenuPage::home);
    const auto hotKeys = _services.hotKeys;
    // The hot keys are removed only after the move to the home page.
    co_await hotKeys->unregisterAll();
}

#pragma once

#include "base_and_locator/base_view_mdl.h"
#include "core/utilities/page.h"
#include "core/utilities/top_bar_helper.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <functional>
#include <memory>

class AppConfigService;
class AuthHelper;
class EventTakeUp;
class HeaderHelper;
class HotKeyPlugin;
class RootLayoutPageHelper;
class VersionService;
struct EventRegistration;

// The pages the top menu and the hot keys lead to.
enum class MenuPage { home, sessionRoom, speaker, settings };

// The top bar: title, menu for the sign-in state, display name. Its initialisation, after every
// build, opens the main socket link anew and, while signed in, registers the hot keys. It is
// refreshed through TopBarHelper whenever the sign-in or the event changes.
class TopBarViewMdl : public BaseViewMdl, public RefreshableTopBar {
    Q_OBJECT

public:
    struct Services {
        std::shared_ptr<VersionService> versionService;
        std::shared_ptr<AuthHelper> auth;
        std::shared_ptr<AppConfigService> config;
        std::shared_ptr<EventRegistration> registration;
        std::shared_ptr<TopBarHelper> topBars;
        std::shared_ptr<RootLayoutPageHelper> pageHelper;
        std::shared_ptr<HotKeyPlugin> hotKeys;
        std::shared_ptr<EventTakeUp> takeUp;
        // Opens the main link, at start and on every refresh.
        std::shared_ptr<HeaderHelper> header;
    };

    explicit TopBarViewMdl(Services services);

    // Set by the view: how to make each page the menu leads to.
    std::function<Page(MenuPage)> pages;

    QCoro::Task<> init();
    QCoro::Task<> setupHotKeys();
    void refresh() override;

    bool isLogin() const;
    QString version() const;
    QString build() const;
    QString title() const;
    QString displayName() const;
    QString eventId() const;
    QString stavoUrl() const;

    void showPage(MenuPage page);
    // "Refresh": the event configuration fetched again, the image cache emptied, the home page.
    QCoro::Task<> onRefreshPressed();
    // "Logout": on success the top bar refreshes, the home page shows and the hot keys go.
    QCoro::Task<> onLogoutPressed();

private:
    Services _services;
};

#pragma once

#include "core/utilities/page.h"

#include <QObject>

#include <functional>
#include <memory>

class AppConfigService;
class AuthHelper;

// Where "home" leads. On a computer set up as a venue's hall, the first time after the program is
// signed in (at start with the stored sign-in, or through the login screen) it leads to the session
// room, which shows the hall's venue on its day: a hall that restarts is back in its room with no
// click. Every other time (the menu, "Refresh", after a sign-out), and on any other computer, it
// leads to the home page. Handed to RootLayoutPageHelper as its home page; follows the sign-in for
// the whole run.
class HallStartPage : public QObject {
    Q_OBJECT

public:
    struct Pages {
        std::function<Page()> home;
        std::function<Page()> sessionRoom;
    };

    // A sign-in already taken up when it is made counts as new.
    HallStartPage(const std::shared_ptr<AuthHelper> &auth, std::shared_ptr<AppConfigService> config, Pages pages);

    // The page to show for "home" now.
    Page homePage();

private:
    std::shared_ptr<AppConfigService> _config;
    Pages _pages;
    bool _signInNew = false; // signed in, and "home" not shown since
};

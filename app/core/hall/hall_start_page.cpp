/*
 * Decides each time "home" is shown whether it leads to the session room or the home page, using a
 * flag set by sign-in and used up by the first `homePage` call.
 */
#include "hall_start_page.h"

#include "core/utilities/auth_helper.h"
#include "nv_app_config/app_config_service.h"

#include <utility>

HallStartPage::HallStartPage(const std::shared_ptr<AuthHelper> &auth, std::shared_ptr<AppConfigService> config, Pages pages)
    : _config(std::move(config))
    , _pages(std::move(pages))
    , _signInNew(auth && auth->isLogin())
{
    if (auth)
        connect(auth.get(), &AuthHelper::signedInChanged, this, [this](bool signedIn) { _signInNew = signedIn; });
}

Page HallStartPage::homePage()
{
    // The flag is used up even when this computer is no hall, so only the first call after a
    // sign-in can lead to the room.
    const bool signInNew = std::exchange(_signInNew, false);
    if (signInNew && _config && _config->hallVenueId(_config->eventId()))
        return _pages.sessionRoom();
    return _pages.home();
}

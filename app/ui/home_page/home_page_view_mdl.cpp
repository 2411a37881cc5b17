/*
 * Holds the sign-in state for the home page and the timing rule for leaving on a double back
 * action, with an injectable clock.
 */
#include "home_page_view_mdl.h"

#include "core/utilities/auth_helper.h"

// _lastBack starts at the model's making, so a back action within 800 ms of that already exits.
HomePageViewMdl::HomePageViewMdl(std::shared_ptr<AuthHelper> authHelper, Clock clock)
    : _authHelper(std::move(authHelper))
    , _clock(std::move(clock))
    , _lastBack(_clock())
{
}

QCoro::Task<> HomePageViewMdl::initAction()
{
    connect(_authHelper.get(), &AuthHelper::signedInChanged, this, &BaseViewMdl::notifyListeners, Qt::UniqueConnection);
    co_return;
}

bool HomePageViewMdl::isLogin() const
{
    return _authHelper->isLogin();
}

bool HomePageViewMdl::shouldExit()
{
    const auto now = _clock();
    // Example: last back at 0 ms, one at 500 ms exits; one at 900 ms is recorded as the new time
    // and the page stays. An exiting press does not update the time.
    if (now - _lastBack < exitWindow)
        return true;
    _lastBack = now;
    return false;
}

#include "home_page_view_mdl.h"

#include "base_and_locator/locator.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/top_bar_helper.h"

HomePageViewMdl::HomePageViewMdl(Clock clock)
    : _clock(std::move(clock))
    , _lastBack(_clock())
{
}

QCoro::Task<> HomePageViewMdl::initAction()
{
    locate<TopBarHelper>()->toRefresh();
    co_return;
}

bool HomePageViewMdl::isLogin() const
{
    return authHelper()->isLogin();
}

std::shared_ptr<AuthHelper> HomePageViewMdl::authHelper() const
{
    return locate<AuthHelper>();
}

bool HomePageViewMdl::shouldExit()
{
    const auto now = _clock();
    if (now - _lastBack < exitWindow)
        return true;
    _lastBack = now;
    return false;
}

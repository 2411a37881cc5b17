#include "root_view_mdl.h"

RootViewMdl::RootViewMdl(std::shared_ptr<NavigationService> navigationService)
    : _navigationService(std::move(navigationService))
{
}

void RootViewMdl::changeLocale(const QLocale &locale)
{
    if (_onLocaleChange)
        _onLocaleChange(locale);
}

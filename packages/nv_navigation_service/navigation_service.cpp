/*
 * QPointer makes rootView() return null once the view is destroyed.
 */
#include "navigation_service.h"

void NavigationService::setRootView(QObject *rootView)
{
    _rootView = rootView;
}

QObject *NavigationService::rootView() const
{
    return _rootView;
}

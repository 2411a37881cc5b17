/*
 * push and pop go through the Root that is set as the navigation service's root view. Without one,
 * a pushed page becomes its own window and is deleted when closed.
 */
#include "navigator.h"

#include "base_and_locator/locator.h"
#include "nv_navigation_service/navigation_service.h"
#include "root.h"

namespace Navigator {

namespace {
Root *root()
{
    // When the service is not registered, or its root view is not a Root, the result is null.
    const auto navigation = Locator::instance().isRegistered<NavigationService>() ? locate<NavigationService>() : nullptr;
    return navigation ? qobject_cast<Root *>(navigation->rootView()) : nullptr;
}
} // namespace

void push(QWidget *page)
{
    if (auto *shell = root()) {
        shell->pushPage(page);
        return;
    }
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
}

void pop(QWidget *page)
{
    if (auto *shell = root()) {
        shell->popPage(page);
        return;
    }
    page->close();
}

} // namespace Navigator

#include "main.h"

#include "base_and_locator/locator.h"
#include "core/utilities/window_size_service.h"
#include "locator/host_plugins_registration.h"
#include "locator/locator.h"
#include "ui/root/root.h"

QCoro::Task<> appMain(QStringList /*arguments: not used*/, HostPlugins plugins,
                      std::function<void(QWidget *)> showRoot)
{
    registerHostPlugins(plugins);
    co_await locate<HotKeyPlugin>()->unregisterAll();
    co_await setupLocator();
    // The preferred screen orientation has no meaning on the desktop; nothing to ask for.
    co_await WindowSizeService(locate<WindowInfoPlugin>()).initialize();
    showRoot(new Root);
}

// The application module's one exported entry point, called by the host.

#include "base_and_locator/locator.h"
#include "main.h"
#include "nv_exception/nv_exception.h"

#include <QCoreApplication>

#if defined(Q_OS_WIN)
#define STAVO_MODULE_EXPORT __declspec(dllexport)
#else
#define STAVO_MODULE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

QCoro::Task<> start(ModuleStart start)
{
    try {
        co_await appMain(start.arguments, start.plugins, start.showRoot);
    } catch (...) {
        start.fail(QStringLiteral("the application module could not start: ")
                   + exceptionText(std::current_exception()));
    }
}

} // namespace

extern "C" STAVO_MODULE_EXPORT void stavoModuleMain(const ModuleStart *moduleStart)
{
    // The registry's services go before the application object does, while Qt is still there.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { Locator::instance().reset(); });
    start(*moduleStart);
}

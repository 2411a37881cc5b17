#pragma once

#include "locator.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

template<typename T>
struct SetupOptions {
    // true: build one instance now and register it as a singleton; false: register the builder.
    bool single = true;
    // When T is registered already: false leaves the entry alone, true replaces it.
    bool reSet = false;
    // Awaited right after a new singleton has been registered; not used for factories.
    std::function<QCoro::Task<>(std::shared_ptr<T>)> afterRegisterSingleton;
};

// Registers T with the registry: co_await setup<Stavo>(builder, {.afterRegisterSingleton = load}).
template<typename T>
QCoro::Task<> setup(std::function<std::shared_ptr<T>()> builder, SetupOptions<T> options = {})
{
    auto &locator = Locator::instance();
    if (locator.isRegistered<T>()) {
        if (!options.reSet)
            co_return;
        locator.unregister<T>();
    }
    if (!options.single) {
        locator.registerFactory<T>(std::move(builder));
        co_return;
    }
    auto instance = builder();
    locator.registerSingleton<T>(instance);
    if (options.afterRegisterSingleton)
        co_await options.afterRegisterSingleton(std::move(instance));
}

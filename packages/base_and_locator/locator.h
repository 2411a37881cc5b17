#pragma once

#include "nv_exception/nv_exception.h"

#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <variant>

// Raised by a lookup of a type that has not been registered.
class LocatorException : public NvException {
public:
    using NvException::NvException;
    QString kind() const override { return QStringLiteral("LocatorException"); }
};

// The process-wide service registry: a table from a type to one shared instance (singleton) or to a
// builder called on every lookup (factory). A class template with its arguments is a type of its own,
// so DocstoreClient<Chat, ChatQuery> and DocstoreClient<Stavo, StavoQuery> are different keys.
class Locator {
public:
    static Locator &instance();

    template<typename T>
    std::shared_ptr<T> get() const
    {
        const auto it = _entries.find(std::type_index(typeid(T)));
        if (it == _entries.end())
            throw LocatorException(QStringLiteral("Type %1 is not registered").arg(typeName(typeid(T))));
        if (const auto *singleton = std::get_if<std::shared_ptr<void>>(&it->second))
            return std::static_pointer_cast<T>(*singleton);
        return std::static_pointer_cast<T>(std::get<Factory>(it->second)());
    }

    template<typename T>
    bool isRegistered() const
    {
        return _entries.contains(std::type_index(typeid(T)));
    }

    template<typename T>
    void registerSingleton(std::shared_ptr<T> instance)
    {
        _entries.insert_or_assign(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(instance)));
    }

    template<typename T>
    void registerFactory(std::function<std::shared_ptr<T>()> builder)
    {
        _entries.insert_or_assign(std::type_index(typeid(T)),
                                  Factory([builder = std::move(builder)] { return std::shared_ptr<void>(builder()); }));
    }

    template<typename T>
    void unregister()
    {
        _entries.erase(std::type_index(typeid(T)));
    }

    // Forgets every entry. For tests, which build a registry of their own per case.
    void reset() { _entries.clear(); }

    static QString typeName(const std::type_info &type);

private:
    using Factory = std::function<std::shared_ptr<void>()>;
    std::unordered_map<std::type_index, std::variant<std::shared_ptr<void>, Factory>> _entries;
};

// Shorthand for the registry's lookup: locate<AppConfigService>().
template<typename T>
std::shared_ptr<T> locate()
{
    return Locator::instance().get<T>();
}

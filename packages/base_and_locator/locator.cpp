/*
 * Holds the one process-wide registry and turns a type into readable text for error messages.
 */
#include "locator.h"

#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#endif

Locator &Locator::instance()
{
    static Locator locator;
    return locator;
}

QString Locator::typeName(const std::type_info &type)
{
#if defined(__GNUG__)
    int status = 0;
    // With GCC-compatible compilers the name is demangled; when that fails, the raw name is
    // returned.
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                          &std::free);
    if (status == 0 && readable)
        return QString::fromUtf8(readable.get());
#endif
    return QString::fromUtf8(type.name());
}

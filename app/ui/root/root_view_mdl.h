#pragma once

#include "base_and_locator/base_view_mdl.h"

#include <QLocale>

#include <functional>
#include <memory>
#include <optional>

class NavigationService;

// The root's model, one for the whole run. It also holds the process-wide slot through which the
// settings change the interface language while the program runs.
class RootViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    // `storedLocale` gives the language the operator picked in an earlier run, if any.
    RootViewMdl(std::shared_ptr<NavigationService> navigationService, std::function<std::optional<QLocale>()> storedLocale);

    NavigationService &navigationService() const { return *_navigationService; }

    // The language the interface starts in: the stored pick when it is a supported language,
    // otherwise the supported locale that best matches the system's.
    QLocale startLocale() const;

    void setLocaleChangeSlot(std::function<void(const QLocale &)> slot) { _onLocaleChange = std::move(slot); }
    // Switches every screen to `locale` at once; nothing happens while no root exists.
    void changeLocale(const QLocale &locale);

private:
    std::shared_ptr<NavigationService> _navigationService;
    std::function<std::optional<QLocale>()> _storedLocale;
    std::function<void(const QLocale &)> _onLocaleChange;
};

#pragma once

#include "base_and_locator/base_view_mdl.h"

#include <QLocale>

#include <functional>
#include <memory>

class NavigationService;

// The root's model, one for the whole run. It also holds the process-wide slot through which the
// settings change the interface language while the program runs.
class RootViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    explicit RootViewMdl(std::shared_ptr<NavigationService> navigationService);

    NavigationService &navigationService() const { return *_navigationService; }

    void setLocaleChangeSlot(std::function<void(const QLocale &)> slot) { _onLocaleChange = std::move(slot); }
    // Switches every screen to `locale` at once; nothing happens while no root exists.
    void changeLocale(const QLocale &locale);

private:
    std::shared_ptr<NavigationService> _navigationService;
    std::function<void(const QLocale &)> _onLocaleChange;
};

#pragma once

#include "base_and_locator/state_relay.h"
#include "page.h"
#include "page_area.h"

#include <memory>
#include <optional>

// The one way to change the page shown under the top bar. A page chosen before the page area (the
// root layout's body) exists is remembered and shown when the area attaches.
class RootLayoutPageHelper {
public:
    explicit RootLayoutPageHelper(std::function<Page()> homePage);

    // Attaches the area and shows it the current page, or the home page when none was chosen yet.
    void setModel(const std::shared_ptr<PageArea> &model);
    void changePage(Page page);
    // Shows the home page, which decides again between the login and the feature page.
    void toHome() { changePage(_homePage()); }

    const std::optional<Page> &currentPage() const { return _relay.state(); }

private:
    std::function<Page()> _homePage;
    StateRelay<PageArea, Page> _relay;
};

#pragma once

#include "base_and_locator/state_relay.h"
#include "page.h"

#include <memory>
#include <optional>

class RootLayoutBodyViewMdl;

// The one way to change the page shown under the top bar. A page chosen before the body exists is
// remembered and shown when the body attaches.
class RootLayoutPageHelper {
public:
    explicit RootLayoutPageHelper(std::function<Page()> homePage);

    // Attaches the body and shows it the current page, or the home page when none was chosen yet.
    void setModel(const std::shared_ptr<RootLayoutBodyViewMdl> &model);
    void changePage(Page page);
    // Shows the home page, which decides again between the login and the feature page.
    void toHome() { changePage(_homePage()); }

    const std::optional<Page> &currentPage() const { return _relay.state(); }

private:
    std::function<Page()> _homePage;
    StateRelay<RootLayoutBodyViewMdl, Page> _relay;
};

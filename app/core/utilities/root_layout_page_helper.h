#pragma once

#include "page.h"

#include <memory>
#include <optional>

class RootLayoutBodyViewMdl;

// The one way to change the page shown under the top bar. A page chosen before the body exists is
// remembered and shown when the body attaches.
class RootLayoutPageHelper {
public:
    explicit RootLayoutPageHelper(std::function<Page()> homePage);

    void setModel(const std::shared_ptr<RootLayoutBodyViewMdl> &model);
    void changePage(Page page);
    // Shows the home page, which decides again between the login and the feature page.
    void toHome() { changePage(_homePage()); }

    const std::optional<Page> &currentPage() const { return _page; }

private:
    std::function<Page()> _homePage;
    std::optional<Page> _page;
    std::weak_ptr<RootLayoutBodyViewMdl> _model;
};

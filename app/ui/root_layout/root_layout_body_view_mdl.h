#pragma once

#include "base_and_locator/base_view_mdl.h"
#include "core/utilities/page.h"

#include <optional>

// The page shown under the top bar.
class RootLayoutBodyViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    // Attaches this model to the registry's RootLayoutPageHelper, which hands it the page to show.
    void init();
    void changePage(Page page);

    const std::optional<Page> &page() const { return _page; }

private:
    std::optional<Page> _page;
};

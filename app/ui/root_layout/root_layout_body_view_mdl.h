#pragma once

#include "base_and_locator/base_view_mdl.h"
#include "core/utilities/page.h"
#include "core/utilities/page_area.h"

#include <memory>
#include <optional>

class RootLayoutPageHelper;

// The page shown under the top bar.
class RootLayoutBodyViewMdl : public BaseViewMdl, public PageArea {
    Q_OBJECT

public:
    explicit RootLayoutBodyViewMdl(std::shared_ptr<RootLayoutPageHelper> pages);

    // Attaches this model to the RootLayoutPageHelper, which hands it the page to show.
    void init();
    void changePage(Page page) override;
    bool isDisposed() const override { return BaseViewMdl::isDisposed(); }

    const std::optional<Page> &page() const { return _page; }

private:
    std::shared_ptr<RootLayoutPageHelper> _pages;
    std::optional<Page> _page;
};

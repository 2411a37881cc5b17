#include "root_layout_body_view_mdl.h"

#include "base_and_locator/locator.h"
#include "core/utilities/root_layout_page_helper.h"

void RootLayoutBodyViewMdl::init()
{
    locate<RootLayoutPageHelper>()->setModel(selfAs<RootLayoutBodyViewMdl>());
}

void RootLayoutBodyViewMdl::changePage(Page page)
{
    _page = std::move(page);
    notifyListeners();
}

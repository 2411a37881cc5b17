/*
 * Holds the current page and tells listeners when it changes. The page helper pushes pages in once
 * init has registered this model with it.
 */
#include "root_layout_body_view_mdl.h"

#include "core/utilities/root_layout_page_helper.h"

RootLayoutBodyViewMdl::RootLayoutBodyViewMdl(std::shared_ptr<RootLayoutPageHelper> pages)
    : _pages(std::move(pages))
{
}

void RootLayoutBodyViewMdl::init()
{
    _pages->setModel(selfAs<RootLayoutBodyViewMdl>());
}

void RootLayoutBodyViewMdl::changePage(Page page)
{
    _page = std::move(page);
    notifyListeners();
}

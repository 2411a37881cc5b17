#include "root_layout_page_helper.h"

#include "ui/root_layout/root_layout_body_view_mdl.h"

RootLayoutPageHelper::RootLayoutPageHelper(std::function<Page()> homePage)
    : _homePage(std::move(homePage))
    , _relay([](RootLayoutBodyViewMdl &body, Page page) { body.changePage(std::move(page)); })
{
}

void RootLayoutPageHelper::setModel(const std::shared_ptr<RootLayoutBodyViewMdl> &model)
{
    if (!_relay.state())
        _relay.set(_homePage());
    _relay.attach(model);
}

void RootLayoutPageHelper::changePage(Page page)
{
    _relay.set(std::move(page));
}

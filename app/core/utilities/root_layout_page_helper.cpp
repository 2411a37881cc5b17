/*
 * Passes the current page to the attached page area through a relay that keeps it until an area
 * attaches.
 */
#include "root_layout_page_helper.h"

RootLayoutPageHelper::RootLayoutPageHelper(std::function<Page()> homePage)
    : _homePage(std::move(homePage))
    , _relay([](PageArea &area, Page page) { area.changePage(std::move(page)); })
{
}

void RootLayoutPageHelper::setModel(const std::shared_ptr<PageArea> &model)
{
    // Home fills only an empty relay, so a page set earlier by changePage wins.
    if (!_relay.state())
        _relay.set(_homePage());
    _relay.attach(model);
}

void RootLayoutPageHelper::changePage(Page page)
{
    _relay.set(std::move(page));
}

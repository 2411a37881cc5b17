#include "top_bar_helper.h"

void TopBarHelper::sub(const std::shared_ptr<RefreshableTopBar> &topBar)
{
    _topBarViewMdl = topBar;
    if (_refreshPending) {
        _refreshPending = false;
        topBar->refresh();
    }
}

void TopBarHelper::toRefresh()
{
    _refreshPending = true;
    if (const auto topBar = _topBarViewMdl.lock()) {
        _refreshPending = false;
        topBar->refresh();
    }
}

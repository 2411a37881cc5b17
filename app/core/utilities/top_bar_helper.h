#pragma once

#include <QStringList>

#include <memory>

// What the top bar's view model offers the helper.
class RefreshableTopBar {
public:
    virtual ~RefreshableTopBar() = default;
    virtual void refresh() = 0;
};

// Lets any part of the program ask the top bar to refresh, whether or not one is on screen: a
// refresh asked for while none is attached is carried out by the next one that attaches.
class TopBarHelper {
public:
    void sub(const std::shared_ptr<RefreshableTopBar> &topBar);
    void toRefresh();

    bool refreshPending() const { return _refreshPending; }

    // The identifiers of the hot keys the top bar registered last: a new registration replaces
    // them, since two shortcuts on the same keys would both stay silent.
    QStringList hotKeyIds;

private:
    std::weak_ptr<RefreshableTopBar> _topBarViewMdl;
    bool _refreshPending = false;
};

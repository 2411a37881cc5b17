#pragma once

#include "base_and_locator/state_relay.h"

#include <QObject>
#include <QStringList>

#include <memory>

class AuthHelper;
class StavoHelper;

// What the top bar's view model offers the helper.
class RefreshableTopBar {
public:
    virtual ~RefreshableTopBar() = default;
    virtual void refresh() = 0;
};

// Refreshes the top bar whenever the signed-in state or the current event changes, whether or not
// one is on screen: a refresh due while none is attached is carried out by the next one that
// attaches (once).
class TopBarHelper : public QObject {
    Q_OBJECT

public:
    // Follows `auth` and `stavos` for the whole run.
    TopBarHelper(const std::shared_ptr<AuthHelper> &auth, const std::shared_ptr<StavoHelper> &stavos);

    void sub(const std::shared_ptr<RefreshableTopBar> &topBar);
    void toRefresh();

    bool refreshPending() const { return _relay.state().has_value(); }

    // The identifiers of the hot keys the top bar registered last: a new registration replaces
    // them, since two shortcuts on the same keys would both stay silent.
    QStringList hotKeyIds;

private:
    struct RefreshDue {};
    StateRelay<RefreshableTopBar, RefreshDue> _relay;
};

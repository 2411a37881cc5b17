/*
 * Turns sign-in and event changes into a pending refresh that an attached top bar carries out.
 */
#include "top_bar_helper.h"

#include "auth_helper.h"
#include "stavo_helper.h"

TopBarHelper::TopBarHelper(const std::shared_ptr<AuthHelper> &auth, const std::shared_ptr<StavoHelper> &stavos)
    : _relay([this](RefreshableTopBar &topBar, RefreshDue) {
        // Forgetting first means a later attach does not refresh again.
        _relay.forget();
        topBar.refresh();
    })
{
    if (auth)
        connect(auth.get(), &AuthHelper::signedInChanged, this, &TopBarHelper::toRefresh);
    if (stavos)
        connect(stavos.get(), &StavoHelper::stavoChanged, this, &TopBarHelper::toRefresh);
}

void TopBarHelper::sub(const std::shared_ptr<RefreshableTopBar> &topBar)
{
    _relay.attach(topBar);
}

void TopBarHelper::toRefresh()
{
    _relay.set({});
}

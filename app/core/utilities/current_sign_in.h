#pragma once

#ifndef Q_MOC_RUN
#include "nv_network_client/access_token_source.h"
#include <QCoro/QCoroTask>
#endif

#include <memory>

class WindowsOAuthHelper;

// The sign-in service of the current event, one for the whole run, and the access tokens it hands
// out: the network client and the links ask here, whichever service is current at that moment.
// AuthHelper, which holds the signed-in state, replaces the service when another event is taken up.
class CurrentSignIn : public AccessTokenSource {
public:
    explicit CurrentSignIn(std::shared_ptr<WindowsOAuthHelper> oauth = {});

    const std::shared_ptr<WindowsOAuthHelper> &oauth() const { return _oauth; }
    // A sign-in of the previous service that still waits for the browser ends (it fails) and
    // frees the redirect port.
    void setOAuth(std::shared_ptr<WindowsOAuthHelper> oauth);

    // The current service's tokens; ExceptionNotLogin while there is no service.
    QCoro::Task<QString> getAccessToken() override;
    QCoro::Task<QString> renew() override;

private:
    std::shared_ptr<WindowsOAuthHelper> _oauth;
};

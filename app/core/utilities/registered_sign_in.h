#pragma once

#include "nv_network_client/access_token_source.h"

// The tokens of whichever sign-in service the registered AuthHelper holds at the time of each
// request. The network client is made once at start, while the sign-in service is made again when
// another event is chosen; a client bound to the first one would renew against the previous
// event's identity provider (or, on a first start, against none).
class RegisteredSignIn : public AccessTokenSource {
public:
    QCoro::Task<QString> getAccessToken() override;
    QCoro::Task<QString> renew() override;
};

#pragma once

#include "nv_exception/message_exception.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// What the sign-in service offers the network client.
class AccessTokenSource {
public:
    virtual ~AccessTokenSource() = default;
    // A valid access token; ExceptionNotLogin without one, ExceptionTokenExpired when it has expired.
    virtual QCoro::Task<QString> getAccessToken() = 0;
    // A renewed access token; ExceptionOAuthRenew when it cannot be renewed.
    virtual QCoro::Task<QString> renew() = 0;
};

// Told when a token could not be renewed; the program signs the user out there.
class RenewFailHelper {
public:
    using Callback = std::function<QCoro::Task<>(ExceptionOAuthRenew)>;

    explicit RenewFailHelper(Callback callback = {}) : _callback(std::move(callback)) {}
    QCoro::Task<> onRenewFail(ExceptionOAuthRenew error);

private:
    Callback _callback;
};

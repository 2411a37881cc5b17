#pragma once

#include "core/models/stavo.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class AppConfigService;
class AuthHelper;
class SocketHelper;
class StavoHelper;
class WindowsOAuthHelper;

// Takes up an event: its configuration is fetched and stored once, its address, media types, main
// socket address and sign-in service are set, and then it becomes the registered configuration,
// which announces the change. The login screen's save and the top menu's "Refresh" both come here.
class EventTakeUp {
public:
    // Makes the sign-in service of an event.
    using SignInFactory = std::function<std::shared_ptr<WindowsOAuthHelper>(const Stavo &stavo)>;

    EventTakeUp(std::shared_ptr<AppConfigService> config, std::shared_ptr<StavoHelper> stavos, std::shared_ptr<SocketHelper> mainLink,
                std::shared_ptr<AuthHelper> auth, SignInFactory signIn);

    // The configuration at `url`, taken up. Fails with the fetch's text ("invalid stavo", "data is
    // empty", the request's failure); a configuration that could not be fetched changes nothing.
    QCoro::Task<Stavo> takeUp(QString url);

private:
    std::shared_ptr<AppConfigService> _config;
    std::shared_ptr<StavoHelper> _stavos;
    std::shared_ptr<SocketHelper> _mainLink;
    std::shared_ptr<AuthHelper> _auth;
    SignInFactory _signIn;
};

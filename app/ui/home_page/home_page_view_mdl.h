#pragma once

#include "base_and_locator/base_view_mdl.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <chrono>
#include <functional>
#include <memory>

class AuthHelper;

class HomePageViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds exitWindow{800};

    explicit HomePageViewMdl(std::shared_ptr<AuthHelper> authHelper, Clock clock = std::chrono::steady_clock::now);

    // The page's start: from now on it shows the login or the feature page as the sign-in changes.
    QCoro::Task<> initAction();
    // true while the sign-in holder has an access token.
    bool isLogin() const;
    const std::shared_ptr<AuthHelper> &authHelper() const { return _authHelper; }
    // A back action leaves the page only within 800 ms of the previous one (or of the model's
    // making); otherwise its time is recorded and the page stays.
    bool shouldExit();

private:
    std::shared_ptr<AuthHelper> _authHelper;
    Clock _clock;
    std::chrono::steady_clock::time_point _lastBack;
};

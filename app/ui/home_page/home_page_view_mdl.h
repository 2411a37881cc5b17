#pragma once

#include "base_and_locator/base_view_mdl.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class AuthHelper;

class HomePageViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds exitWindow{800};

    explicit HomePageViewMdl(Clock clock = std::chrono::steady_clock::now);

    // Asks the top bar to refresh itself.
    QCoro::Task<> initAction();
    // true while the sign-in holder has an access token.
    bool isLogin() const;
    std::shared_ptr<AuthHelper> authHelper() const;
    // A back action leaves the page only within 800 ms of the previous one (or of the model's
    // making); otherwise its time is recorded and the page stays.
    bool shouldExit();

private:
    Clock _clock;
    std::chrono::steady_clock::time_point _lastBack;
};

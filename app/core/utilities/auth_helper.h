#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class WindowsOAuthHelper;

// The signed-in state of the program: the sign-in service of the current event and, while
// somebody is signed in, the access token. Replaced as a whole when another event is chosen.
class AuthHelper : public std::enable_shared_from_this<AuthHelper> {
public:
    explicit AuthHelper(std::shared_ptr<WindowsOAuthHelper> oauth = {});

    const std::shared_ptr<WindowsOAuthHelper> &oauth() const { return _oauth; }
    const std::optional<QString> &accessToken() const { return _accessToken; }
    bool isLogin() const { return _accessToken.has_value() && !_accessToken->isEmpty(); }

    // Signs in through the browser and loads the operator's registration. A failure signs out and
    // is passed on, so that the screen can say why.
    QCoro::Task<> login();
    // Takes up a stored sign-in: the access token (renewed when it has expired) and the operator's
    // registration. Never fails: what cannot be loaded is logged and signs out.
    QCoro::Task<> load();
    // Revokes the sign-in; on success forgets the registration and calls `onLogoutSuccess`. The
    // access token is forgotten in either case; a failure is logged and the stored tokens stay.
    QCoro::Task<> logout(std::function<void()> onLogoutSuccess = {});
    void setAccessToken(std::optional<QString> token) { _accessToken = std::move(token); }
    // Forgets the access token held in memory.
    void clean() { _accessToken.reset(); }
    // Deletes every stored token.
    QCoro::Task<> cleanAllToken();

private:
    // false when the token had expired and could not be renewed (the renew-fail callback has run).
    QCoro::Task<bool> _loadAccessToken();
    QCoro::Task<> _loadUser();
    void _requireOAuth() const;

    std::shared_ptr<WindowsOAuthHelper> _oauth;
    std::optional<QString> _accessToken;
};

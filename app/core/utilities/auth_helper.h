#pragma once

#ifndef Q_MOC_RUN
#include "nv_network_client/access_token_source.h"
#include <QCoro/QCoroTask>
#endif

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class CurrentSignIn;
struct EventRegistration;
class NetworkClient;
class RenewFailHelper;
class WindowsOAuthHelper;
struct Stavo;

// The signed-in state of the program, one for the whole run: while somebody is signed in, the
// access token and the operator's registration. Screens follow signedInChanged(). The tokens
// come from the current event's sign-in service (CurrentSignIn), which this helper replaces when
// another event is taken up and hands on to whoever asks it for tokens.
class AuthHelper : public QObject, public AccessTokenSource, public std::enable_shared_from_this<AuthHelper> {
    Q_OBJECT
    Q_PROPERTY(bool isLogin READ isLogin NOTIFY signedInChanged)

public:
    struct Services {
        std::shared_ptr<CurrentSignIn> signIn;
        // Filled from the operator's profile at sign-in, emptied at sign-out.
        std::shared_ptr<EventRegistration> registration;
        // The profile's address.
        std::shared_ptr<const Stavo> stavo;
        std::shared_ptr<NetworkClient> network;
        // Told when an expired token could not be renewed.
        std::shared_ptr<RenewFailHelper> renewFail;
    };

    explicit AuthHelper(Services services);

    const std::shared_ptr<WindowsOAuthHelper> &oauth() const;
    // Another event was chosen: its sign-in service replaces the current one. A sign-in of the
    // previous service that still waits for the browser ends (it fails) and frees the redirect port.
    void setOAuth(std::shared_ptr<WindowsOAuthHelper> oauth);

    const std::optional<QString> &accessToken() const { return _accessToken; }
    bool isLogin() const { return _accessToken.has_value() && !_accessToken->isEmpty(); }

    // Signs in through the browser and loads the operator's registration; signed in once both are
    // done. A failure signs out and is passed on, so that the screen can say why.
    QCoro::Task<> login();
    // Takes up a stored sign-in: the access token (renewed when it has expired) and the operator's
    // registration. Never fails: what cannot be loaded is logged and signs out.
    QCoro::Task<> load();
    // Revokes the sign-in; on success forgets the registration and calls `onLogoutSuccess`. The
    // access token is forgotten in either case; a failure is logged and the stored tokens stay.
    QCoro::Task<> logout(std::function<void()> onLogoutSuccess = {});
    void setAccessToken(std::optional<QString> token);
    // Forgets the access token held in memory.
    void clean() { setAccessToken(std::nullopt); }
    // Deletes every stored token.
    QCoro::Task<> cleanAllToken();

    // The current sign-in service's tokens; ExceptionNotLogin while there is no service.
    QCoro::Task<QString> getAccessToken() override;
    QCoro::Task<QString> renew() override;

Q_SIGNALS:
    void signedInChanged(bool isLogin);

private:
    // The valid access token; none when it had expired and could not be renewed (the renew-fail
    // callback has run).
    QCoro::Task<std::optional<QString>> _loadAccessToken();
    QCoro::Task<> _loadUser();
    // The current service, held by the caller across its wait: a replacement meanwhile cannot
    // release it.
    std::shared_ptr<WindowsOAuthHelper> _requireOAuth() const;

    Services _services;
    std::optional<QString> _accessToken;
};

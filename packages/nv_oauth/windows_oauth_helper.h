#pragma once

#include "authorization_code_flow.h"
#include "nv_json/json.h"
#include "loopback_listener.h"
#include "nv_concurrency_service/nv_concurrency_service.h"
#include "nv_network_client/access_token_source.h"
#include "plugin_api/host_plugins.h"

#include <memory>

// The desktop sign-in: the authorisation code flow with PKCE through the system browser and a
// loopback redirect, tokens kept in the secure store, renewal and sign-out. No token, code,
// verifier or secret is ever logged.
class WindowsOAuthHelper : public AccessTokenSource {
public:
    struct Platform {
        std::shared_ptr<SecureStoragePlugin> secureStorage;
        std::shared_ptr<BrowserPlugin> browser;
        std::shared_ptr<WindowFrontPlugin> windowFront;
    };

    static inline const QString accessTokenKey = QStringLiteral("access_token");
    static inline const QString refreshTokenKey = QStringLiteral("refresh_token");
    static inline const QString codeVerifierKey = QStringLiteral("code_verifier");

    WindowsOAuthHelper(DesktopAuthorizationCodeFlow flow, QString logoutUrl, Platform platform);

    // Signs in; the new access token, or ExceptionNotLogin (ExceptionLoginSuperseded when a newer
    // attempt or cancelLogin ended the wait).
    QCoro::Task<QString> login();
    // Ends a sign-in that waits for the browser's redirect (ExceptionLoginSuperseded), freeing the port.
    void cancelLogin();
    QCoro::Task<QString> getAccessToken() override;
    QCoro::Task<QString> renew() override;
    // Revokes the access token and forgets the tokens; ExceptionNotLogin or ExceptionTokenLogout.
    QCoro::Task<bool> logout();
    QCoro::Task<> clearSecureStorage();

    const DesktopAuthorizationCodeFlow &codeFlow() const { return _flow; }

private:
    QCoro::Task<std::optional<Json>> _authorize();
    struct FormAnswer {
        int status = 0;
        QByteArray body;
    };
    // POSTs the fields form-encoded, in their order; fails only when no answer came.
    QCoro::Task<FormAnswer> _sendForm(QString url, QList<std::pair<QString, QString>> fields);
    QCoro::Task<Json> _postForm(QString url, QList<std::pair<QString, QString>> fields);
    QCoro::Task<> _write(QString key, QString value);
    QCoro::Task<> _renewBody(std::shared_ptr<Completion<QString>> completion);
    QCoro::Task<> _logoutBody(std::shared_ptr<Completion<bool>> completion);

    DesktopAuthorizationCodeFlow _flow;
    QString _logoutUrl;
    Platform _platform;
    NvConcurrencyService _concurrency;
    // The listener of the attempt that waits, if any; each attempt also holds its own.
    std::shared_ptr<LoopbackListener> _listener;
};

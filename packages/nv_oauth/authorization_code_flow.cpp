/*
 * Derives the loopback listener's port and path from the redirect address, and builds the
 * browser's authorisation address around a PKCE challenge.
 */
#include "authorization_code_flow.h"

int DesktopAuthorizationCodeFlow::localPort() const
{
    const QUrl redirect(redirectUri);
    return redirect.port(redirect.scheme() == QStringLiteral("https") ? 443 : 80);
}

QString DesktopAuthorizationCodeFlow::redirectPath() const
{
    const auto path = QUrl(redirectUri).path();
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QUrl DesktopAuthorizationCodeFlow::authorizationAddress(const QByteArray &challenge) const
{
    // deviceUUID is added only when set. The scopes are joined with commas, so openid and profile
    // give scope=openid,profile.
    QString query = QStringLiteral("response_type=code");
    if (deviceUUID)
        query += QStringLiteral("&deviceUUID=") + *deviceUUID;
    query += QStringLiteral("&scope=") + scopes.join(QLatin1Char(','));
    query += QStringLiteral("&client_id=") + clientId;
    query += QStringLiteral("&redirect_uri=") + redirectUri;
    query += QStringLiteral("&state=") + authState;
    query += QStringLiteral("&code_challenge=") + QString::fromLatin1(challenge);
    query += QStringLiteral("&code_challenge_method=S256");
    return QUrl(authorizationUrl + QLatin1Char('?') + query);
}

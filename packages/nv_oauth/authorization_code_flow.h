#pragma once

#include <QStringList>
#include <QUrl>

#include <optional>

// The desktop sign-in's settings for one identity provider.
struct DesktopAuthorizationCodeFlow {
    QString authorizationUrl;
    QString tokenUrl;
    QString clientId;
    QString redirectUri;
    QStringList scopes;
    std::optional<QString> clientSecret; // held, never sent
    std::optional<QString> deviceUUID;
    QString authState;

    // The redirect address's port; the scheme's default port when it names none.
    int localPort() const;
    // The authorisation address: the query in its fixed order, values inserted as they are.
    QUrl authorizationAddress(const QByteArray &challenge) const;
};

#pragma once

#include <QStringList>
#include <QUrl>

#include <chrono>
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
    // How long a sign-in waits for the browser's redirect.
    std::chrono::milliseconds redirectTimeout = std::chrono::minutes(5);

    // The redirect address's port; the scheme's default port when it names none.
    int localPort() const;
    // The redirect address's path; "/" when it names none.
    QString redirectPath() const;
    // The authorisation address: the query in its fixed order, values inserted as they are.
    QUrl authorizationAddress(const QByteArray &challenge) const;
};

#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The "exp" claim of a JSON Web Token (seconds since the epoch); empty when the token is not a JWT
// or has none. The signature is the server's business, not checked here.
std::optional<qint64> jwtExpiry(const QString &token);

// Expired when the current time is after "exp", with no leeway; a token without "exp" counts as expired.
bool isJwtExpired(const QString &token, const QDateTime &now = QDateTime::currentDateTimeUtc());

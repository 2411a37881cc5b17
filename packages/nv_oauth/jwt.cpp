/*
 * Reads a token's expiry claim without verifying the token, and compares it with a clock.
 */
#include "jwt.h"

#include "nv_json/json.h"

std::optional<qint64> jwtExpiry(const QString &token)
{
    const auto parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    // Only the middle part is decoded. Anything that is not a JSON object with a numeric "exp"
    // gives no expiry.
    const auto payload = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
    const auto json = Json::parse(payload.constData(), payload.constData() + payload.size(), nullptr, false);
    if (!json.is_object() || !json.contains("exp") || !json["exp"].is_number())
        return std::nullopt;
    // A fractional "exp" is truncated, so 100.9 becomes 100.
    return static_cast<qint64>(json["exp"].get<double>());
}

bool isJwtExpired(const QString &token, const QDateTime &now)
{
    const auto expiry = jwtExpiry(token);
    // A token is still valid at exactly "exp": with exp 100, second 100 passes and second 101 is
    // expired.
    return !expiry || now.toSecsSinceEpoch() > *expiry;
}

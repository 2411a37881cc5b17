#include "api_origin.h"

#include <QUrl>

namespace ApiOrigin {

namespace {

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https")) && !url.host().isEmpty();
}

int portOf(const QUrl &url)
{
    return url.port(url.scheme() == QStringLiteral("https") ? 443 : 80);
}

} // namespace

bool sameOrigin(const QString &apiAddress, const QString &address)
{
    // Read as the network client reads the address it sends to; QUrl lowers scheme and host.
    const QUrl api(apiAddress);
    const QUrl target(address);
    if (!isWebAddress(api) || !isWebAddress(target))
        return false;
    return api.scheme() == target.scheme() && api.host() == target.host() && portOf(api) == portOf(target);
}

} // namespace ApiOrigin

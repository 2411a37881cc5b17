/*
 * Builds the request step that stamps the current event's tenant and short codes onto outgoing
 * URLs.
 */
#include "event_codes_request_step.h"

#include "base_and_locator/locator.h"
#include "core/models/stavo.h"

#include <QUrlQuery>

RequestStep eventCodesRequestStep()
{
    return [](QUrl &url, QNetworkRequest &) {
        // Looked up on each request, so a change of event applies without rebuilding the client.
        const auto stavo = locate<Stavo>();
        // Either code missing leaves the URL untouched.
        if (!stavo->tenantCode || !stavo->eventShortCode)
            return;
        QUrlQuery query(url);
        for (const auto &[name, value] : {std::pair{QStringLiteral("tenantCode"), *stavo->tenantCode},
                                          std::pair{QStringLiteral("eventShortCode"), *stavo->eventShortCode}}) {
            query.removeAllQueryItems(name);
            query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        }
        url.setQuery(query);
    };
}

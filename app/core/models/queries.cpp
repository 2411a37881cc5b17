/*
 * Turns the repository queries into URL parameters for the server and, for registrations, into a
 * local filter.
 */
#include "queries.h"

UrlParams SessionQuery::toUrlParam() const
{
    UrlParams params{{QStringLiteral("eventShortCode"), eventShortCode}};
    if (sessionId)
        params.append({QStringLiteral("sessionId"), *sessionId});
    return params;
}

UrlParams TopicQuery::toUrlParam() const
{
    // The active parameter is sent as the text "true".
    return {{QStringLiteral("active"), QStringLiteral("true")},
            {QStringLiteral("eventShortCode"), eventShortCode},
            {QStringLiteral("speakerId"), speakerId}};
}

UrlParams EventRegistrationQuery::toUrlParam() const
{
    // Optional parts are appended only when set, after eventShortCode; e.g. a query with only a
    // tenant code yields eventShortCode and tenantCode.
    UrlParams params{{QStringLiteral("eventShortCode"), eventShortCode}};
    if (eventRegistrationCode)
        params.append({QStringLiteral("eventRegistrationCode"), *eventRegistrationCode});
    if (presenter)
        params.append({QStringLiteral("presenter"), *presenter});
    if (tenantCode)
        params.append({QStringLiteral("tenantCode"), *tenantCode});
    return params;
}

Filter EventRegistrationQuery::toFilter() const
{
    std::vector<Filter> conditions{Filter::equals(QStringLiteral("eventShortCode"), eventShortCode.toStdString())};
    if (eventRegistrationCode)
        conditions.push_back(Filter::equals(QStringLiteral("eventRegistrationCode"), eventRegistrationCode->toStdString()));
    if (tenantCode)
        conditions.push_back(Filter::equals(QStringLiteral("tenantCode"), tenantCode->toStdString()));
    // eventShortCode is always the first condition, so the filter is never empty.
    return Filter::all(std::move(conditions));
}

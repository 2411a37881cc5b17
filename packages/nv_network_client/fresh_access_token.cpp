/*
 * Asks the source for a token and renews it only when it has expired; every other failure passes
 * through unchanged.
 */
#include "fresh_access_token.h"

QCoro::Task<QString> freshAccessToken(std::shared_ptr<AccessTokenSource> source)
{
    if (!source)
        throw ExceptionNotLogin();
    try {
        co_return co_await source->getAccessToken();
    } catch (const ExceptionTokenExpired &) {
    }
    co_return co_await source->renew();
}

std::function<QCoro::Task<QString>()> freshAccessTokens(std::shared_ptr<AccessTokenSource> source)
{
    // The lambda holds a copy of the shared_ptr, which keeps the source alive as long as the
    // function exists.
    return [source] { return freshAccessToken(source); };
}

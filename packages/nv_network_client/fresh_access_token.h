#pragma once

#include "access_token_source.h"

#include <memory>

// A valid access token of `source`, renewed first when it has expired. ExceptionNotLogin when
// nobody is signed in; a failed renewal is thrown as it comes.
QCoro::Task<QString> freshAccessToken(std::shared_ptr<AccessTokenSource> source);

// `freshAccessToken` of `source` as a link's token source (asked at every connection attempt).
std::function<QCoro::Task<QString>()> freshAccessTokens(std::shared_ptr<AccessTokenSource> source);

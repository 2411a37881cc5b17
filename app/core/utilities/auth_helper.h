#pragma once

#include <QString>

#include <optional>

// The sign-in holder: whether, and with which access token, the operator is signed in.
class AuthHelper {
public:
    const std::optional<QString> &accessToken() const { return _accessToken; }
    void setAccessToken(std::optional<QString> token) { _accessToken = std::move(token); }
    bool isLogin() const { return _accessToken.has_value() && !_accessToken->isEmpty(); }

private:
    std::optional<QString> _accessToken;
};

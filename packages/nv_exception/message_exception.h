#pragma once

#include "nv_exception.h"

// The failures of the network and sign-in layers; their text form is "MessageException: <message>".
class MessageException : public NvException {
public:
    using NvException::NvException;
    QString kind() const override { return QStringLiteral("MessageException"); }
};

class ExceptionNoInternet : public MessageException {
public:
    ExceptionNoInternet() : MessageException(QStringLiteral("Network fail, please check your network")) {}
};

class ExceptionOAuthRenew : public MessageException {
public:
    explicit ExceptionOAuthRenew(QString message = {}) : MessageException(std::move(message)) {}
};

class ExceptionTokenExpired : public MessageException {
public:
    ExceptionTokenExpired() : MessageException(QString()) {}
};

// Without a stored token there is no message; a failed sign-in carries its reason, so that the
// operator can be told why.
class ExceptionNotLogin : public MessageException {
public:
    explicit ExceptionNotLogin(QString reason = {}) : MessageException(std::move(reason)) {}
};

// A sign-in that ended because a newer attempt (or a change of event) took its place: nothing to tell
// the operator, who is already busy with the newer one.
class ExceptionLoginSuperseded : public ExceptionNotLogin {
public:
    ExceptionLoginSuperseded() : ExceptionNotLogin(QStringLiteral("a newer sign-in took this one's place")) {}
};

class ExceptionTokenLogout : public MessageException {
public:
    ExceptionTokenLogout() : MessageException(QString()) {}
};

class ExceptionSaveToken : public MessageException {
public:
    ExceptionSaveToken() : MessageException(QString()) {}
};

#pragma once

#include <QString>

#include <exception>

// The base of every failure the program raises. message() is the system's own short text;
// toString() is the form users see, "<kind>: <message>" ("Exception: Record not found").
class NvException : public std::exception {
public:
    explicit NvException(QString message);

    const QString &message() const noexcept { return _message; }
    virtual QString kind() const { return QStringLiteral("Exception"); }
    QString toString() const { return kind() + QStringLiteral(": ") + _message; }

    const char *what() const noexcept override { return _utf8.constData(); }

private:
    QString _message;
    QByteArray _utf8;
};

// The text form of any failure caught as std::exception_ptr: an NvException gives its own
// toString(), any other exception "Exception: " and its what().
QString exceptionText(const std::exception_ptr &error);
// The message alone: an NvException's message(), any other exception's what().
QString exceptionMessage(const std::exception_ptr &error);

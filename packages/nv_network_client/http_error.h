#pragma once

#include "nv_exception/nv_exception.h"
#include "nv_json/json.h"

#include <exception>
#include <optional>

// A failed HTTP exchange: no connection, a time-out, or an error status with its answer.
class HttpError : public NvException {
public:
    enum class Type { connection, timeout, badResponse, other };

    HttpError(Type type, QString message, std::optional<int> status = std::nullopt, Json body = nullptr,
              std::exception_ptr cause = nullptr)
        : NvException(std::move(message)), type(type), status(status), body(std::move(body)), cause(std::move(cause)) {}

    QString kind() const override { return QStringLiteral("HttpException"); }

    Type type;
    std::optional<int> status; // the answer's status, when there was an answer
    Json body;                 // the answer's body decoded from JSON, or null
    std::exception_ptr cause;  // what made the exchange fail before it was sent
};

// The readable text of an error body: "message", else "errors" then "message", else "err" then
// "message"; empty when there is none.
QString errorBodyMessage(const Json &body);

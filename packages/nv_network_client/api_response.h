#pragma once

#include "net_response.h"
#include "nv_exception/nv_exception.h"

#include <QList>

#include <functional>

// The error object of an envelope.
struct ApiError {
    bool hasError = true;
    QString message;

    void fromJson(const Json &json);
    Json toJson() const;
};

// The API's envelope read into records: {"isNew", "message", "total", "version", "err", "data"}.
template<typename T>
struct ApiResponse {
    QList<T> data;
    int total = 0;
    std::optional<ApiError> err;

    // The single record; "data is empty" or "data length > 1:" with the records otherwise.
    T getOnlyOne() const
    {
        if (data.size() == 1)
            return data.first();
        if (data.isEmpty())
            throw NvException(QStringLiteral("data is empty"));
        QStringList texts;
        for (const auto &record : data)
            texts << QString::fromStdString(record.toJson().dump());
        throw NvException(QStringLiteral("data length > 1:[") + texts.join(QStringLiteral(", ")) + QLatin1Char(']'));
    }
};

namespace envelope {
// Checks the envelope's keys and returns its total, its error and its non-null "data" elements.
struct Parts {
    int total = 0;
    std::optional<ApiError> err;
    QList<const Json *> records;
};
Parts read(const Json &body);
} // namespace envelope

// Reads the envelope of `response` into records of T made by `factory` (a new T filled from JSON).
template<typename T>
ApiResponse<T> getApiresponse(const NetResponse &response, const std::function<T(const Json &)> &factory)
{
    const auto parts = envelope::read(response.data);
    ApiResponse<T> api;
    api.total = parts.total;
    api.err = parts.err;
    for (const auto *record : parts.records)
        api.data << factory(*record);
    return api;
}

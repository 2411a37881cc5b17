#pragma once

#include "nv_json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The failure part of an acknowledgement. Present means failed unless "hasError" says false.
struct SocketApiError {
    bool hasError = true;
    QString message;

    void fromJson(const Json &json);
};

// The server's acknowledgement of a request, with the defaults of absent or null keys.
struct SocketApiResponse {
    std::vector<Json> data;
    bool isNew = false;
    std::optional<QString> message;
    int total = 0;
    std::optional<QString> version;
    std::optional<SocketApiError> err;
    std::optional<QDateTime> timestampBegin;
    std::optional<QDateTime> timestampEnd;

    void fromJson(const Json &json);
    bool isSuccessful() const { return !err || !err->hasError; }
    QString toString() const;
};

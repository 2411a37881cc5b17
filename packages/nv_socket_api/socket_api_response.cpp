/*
 * Reads a server acknowledgement from JSON into SocketApiResponse and its optional SocketApiError,
 * and renders it back as text for logs; absent or null keys keep the field defaults.
 */
#include "socket_api_response.h"

namespace {

std::optional<QString> optionalText(const Json &json, const char *key)
{
    // Absent and null both give nullopt, so the caller cannot tell them apart.
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QDateTime> optionalTime(const Json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    // The value is read as milliseconds since the epoch and shown in local time.
    return QDateTime::fromMSecsSinceEpoch(it->get<qint64>()).toLocalTime();
}

QString text(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("null"));
}

QString text(const std::optional<QDateTime> &value)
{
    return value ? value->toString(Qt::ISODateWithMs) : QStringLiteral("null");
}

} // namespace

void SocketApiError::fromJson(const Json &json)
{
    if (const auto it = json.find("hasError"); it != json.end() && !it->is_null())
        hasError = it->get<bool>();
    if (const auto it = json.find("message"); it != json.end() && !it->is_null())
        message = QString::fromStdString(it->get<std::string>());
}

void SocketApiResponse::fromJson(const Json &json)
{
    // Fields read this way keep their previous value when the key is absent or null, while
    // message, version and the timestamps are always overwritten, possibly with nullopt.
    if (const auto it = json.find("data"); it != json.end() && !it->is_null())
        data = it->get<std::vector<Json>>();
    if (const auto it = json.find("isNew"); it != json.end() && !it->is_null())
        isNew = it->get<bool>();
    message = optionalText(json, "message");
    if (const auto it = json.find("total"); it != json.end() && !it->is_null())
        total = it->get<int>();
    version = optionalText(json, "version");
    // An err object without hasError, even an empty one, keeps the default true, so isSuccessful
    // reports failure.
    if (const auto it = json.find("err"); it != json.end() && !it->is_null()) {
        SocketApiError error;
        error.fromJson(*it);
        err = error;
    }
    timestampBegin = optionalTime(json, "timestampBegin");
    timestampEnd = optionalTime(json, "timestampEnd");
}

QString SocketApiResponse::toString() const
{
    QStringList items;
    for (const auto &item : data)
        items << QString::fromStdString(item.dump());
    const auto error = err ? QStringLiteral("SocketApiError{hasError: %1, message: %2}").arg(err->hasError ? QStringLiteral("true") : QStringLiteral("false"), err->message)
                           : QStringLiteral("null");
    // The int total gets its own arg call: after the first call fills %1 to %3, it replaces the
    // lowest remaining placeholder, %4, and the last call fills %5 to %8.
    return QStringLiteral("SocketApiResponse{data: [%1], isNew: %2, message: %3, total: %4, version: %5, err: %6, timestampBegin: %7, timestampEnd: %8}")
        .arg(items.join(QStringLiteral(", ")), isNew ? QStringLiteral("true") : QStringLiteral("false"), text(message))
        .arg(total)
        .arg(text(version), error, text(timestampBegin), text(timestampEnd));
}

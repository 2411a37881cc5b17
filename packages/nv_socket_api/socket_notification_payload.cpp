/*
 * Builds the JSON body of a notification: toJson first settles the event name and sources on the
 * record itself, then _json writes the five fields; toString writes the same fields without those
 * changes.
 */
#include "socket_notification_payload.h"

Json textList(const QStringList &texts)
{
    Json json = Json::array();
    for (const auto &text : texts)
        json.push_back(text.toStdString());
    return json;
}

Json SocketNotificationPayload::toJson(const std::optional<QString> &eventNamespace, const std::optional<QString> &deviceUUID)
{
    const auto prefix = eventNamespace.value_or(QString());
    // With no namespace the prefix is empty, which every event contains, so the event stays;
    // namespace "app" and event "chat" give "app:chat".
    if (!socketEvent.contains(prefix))
        socketEvent = prefix + QLatin1Char(':') + socketEvent;
    if (sources.isEmpty())
        sources = QStringList{deviceUUID.value_or(QString())};
    return _json();
}

Json SocketNotificationPayload::_json() const
{
    return Json{{"destinations", textList(destinations)},
                {"payload", payload},
                {"socketEvent", socketEvent.toStdString()},
                {"sources", textList(sources)},
                {"tenantCode", tenantCode ? Json(tenantCode->toStdString()) : Json()}};
}

QString SocketNotificationPayload::toString() const
{
    return QString::fromStdString(_json().dump());
}

#pragma once

#include "nv_json/json.h"

#include <QStringList>

#include <optional>

// A list of texts as a JSON array.
Json textList(const QStringList &texts);

// The body of a "notification": what the server relays under `socketEvent` to the rooms named in
// `destinations`.
struct SocketNotificationPayload {
    QStringList destinations;
    Json payload;
    QString socketEvent;
    QStringList sources;
    std::optional<QString> tenantCode;

    // Prefixes the event with the namespace unless it already holds it, and fills empty sources
    // with the device UUID; then the wire form. Changes this record.
    Json toJson(const std::optional<QString> &eventNamespace, const std::optional<QString> &deviceUUID);
    QString toString() const;

private:
    Json _json() const;
};

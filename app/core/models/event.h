/*
 * An event's identity, its dates and its key-value system data, with conversion to and from JSON.
 */
#pragma once

#include "key_value_object.h"

// The event itself; carried only.
struct Event {
    std::optional<QString> id;
    std::optional<bool> active;
    std::optional<QDateTime> eventBegin;
    std::optional<QDateTime> eventEnd;
    std::optional<QString> eventShortCode;
    std::optional<QString> name;
    // Key-value records, read and written as a list.
    QList<KeyValueObject> systemData;
    std::optional<QString> tenantCode;

    void fromJson(const Json &json);
    Json toJson() const;
};

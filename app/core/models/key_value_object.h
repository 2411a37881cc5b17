#pragma once

#include "json_fields.h"

#include <QList>

// A key with any JSON value.
struct KeyValueObject {
    QString key;
    Json value;

    void fromJson(const Json &json);
    Json toJson() const;

    // A list of them under `key` of `map`: empty when absent.
    static std::optional<QList<KeyValueObject>> readList(const Json &map, const char *key);
    static Json writeList(const QList<KeyValueObject> &list);
};

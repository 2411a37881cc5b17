#pragma once

#include "nv_json/json.h"

#include <QString>

#include <optional>
#include <variant>

namespace docstore {

// A record's key: a text (the text form of the record's "id" in this program) or an integer.
// Integers sort before texts; texts compare code unit by code unit.
class Key {
public:
    Key(QString text) : _value(std::move(text)) {}
    Key(qint64 number) : _value(number) {}

    // The key of a journal line; empty when the JSON is neither a text nor an integer.
    static std::optional<Key> fromJson(const Json &json);
    Json toJson() const;
    QString text() const;

    bool operator==(const Key &other) const = default;
    bool operator<(const Key &other) const;

private:
    std::variant<qint64, QString> _value;
};

} // namespace docstore

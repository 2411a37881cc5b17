/*
 * Converts record keys between their journal JSON form, their display text and a sort order; the
 * variant holds either an integer or a text, and each method branches on which one is present.
 */
#include "docstore_key.h"

namespace docstore {

// Any other JSON value, such as 1.5 or true, gives no key.
std::optional<Key> Key::fromJson(const Json &json)
{
    if (json.is_string())
        return Key(QString::fromStdString(json.get_ref<const std::string &>()));
    if (json.is_number_integer())
        return Key(json.get<qint64>());
    return std::nullopt;
}

Json Key::toJson() const
{
    if (const auto *number = std::get_if<qint64>(&_value))
        return *number;
    return std::get<QString>(_value).toStdString();
}

QString Key::text() const
{
    if (const auto *number = std::get_if<qint64>(&_value))
        return QString::number(*number);
    return std::get<QString>(_value);
}

bool Key::operator<(const Key &other) const
{
    // The integer alternative has index 0, so every integer key sorts before every text key: 5 <
    // "1".
    if (_value.index() != other._value.index())
        return _value.index() < other._value.index();
    if (const auto *number = std::get_if<qint64>(&_value))
        return *number < std::get<qint64>(other._value);
    // QString compares UTF-16 code units.
    return std::get<QString>(_value) < std::get<QString>(other._value);
}

} // namespace docstore

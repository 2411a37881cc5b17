/*
 * Implements the typed field readers and writers that the records use. Each reader looks its key
 * up through find, so an absent key and a JSON null both give an empty optional. It then checks
 * the JSON type and throws TypeError through wrongType on a mismatch. The writers are the inverse:
 * an empty optional becomes JSON null, which the readers read back as empty.
 */
#include "json_fields.h"

#include "nv_date_time_helper/iso_date_time.h"

namespace jsonFields {

namespace {

QString typeName(const Json &value)
{
    return QString::fromLatin1(value.type_name());
}

[[noreturn]] void wrongType(const char *key, const Json &value, const char *expected)
{
    // For key "sequence" and expected "int", the message reads "\"sequence\" is <JSON type name>,
    // expected int"; for list elements the key given is the list's key.
    throw TypeError(QStringLiteral("\"%1\" is %2, expected %3").arg(QString::fromUtf8(key), typeName(value), QString::fromLatin1(expected)));
}

} // namespace

const Json *find(const Json &map, const char *key)
{
    if (!map.is_object())
        throw TypeError(QStringLiteral("expected an object, found %1").arg(typeName(map)));
    const auto it = map.find(key);
    // A present null maps to nullptr exactly like a missing key.
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> text(const Json &map, const char *key)
{
    const auto *value = find(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, *value, "text");
    return QString::fromStdString(value->get_ref<const std::string &>());
}

std::optional<QString> anyAsText(const Json &map, const char *key)
{
    const auto *value = find(map, key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return QString::fromStdString(value->get_ref<const std::string &>());
    // Non-text values are serialised in JSON form, e.g. 42 becomes "42", true becomes "true" and
    // an object becomes its JSON text.
    return QString::fromStdString(value->dump());
}

std::optional<bool> boolean(const Json &map, const char *key)
{
    const auto *value = find(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        wrongType(key, *value, "bool");
    return value->get<bool>();
}

std::optional<qint64> integer(const Json &map, const char *key)
{
    const auto *value = find(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_integer())
        wrongType(key, *value, "int");
    return value->get<qint64>();
}

std::optional<QDateTime> msDateTime(const Json &map, const char *key)
{
    const auto ms = integer(map, key);
    if (!ms)
        return std::nullopt;
    // Only integer numbers are accepted; a fractional or text value throws through integer.
    return QDateTime::fromMSecsSinceEpoch(*ms, Qt::LocalTime);
}

std::optional<QDateTime> lenientDateTime(const Json &map, const char *key)
{
    const auto *value = find(map, key);
    if (!value)
        return std::nullopt;
    // Integers go back through msDateTime, so values written by writeMs read back. Anything else
    // must be text, or text throws TypeError before any parsing.
    if (value->is_number_integer())
        return msDateTime(map, key);
    return IsoDateTime::tryParse(*text(map, key));
}

std::optional<QStringList> textList(const Json &map, const char *key)
{
    const auto *value = list(map, key);
    if (!value)
        return std::nullopt;
    QStringList texts;
    for (const auto &element : *value) {
        // One non-text element rejects the whole list.
        if (!element.is_string())
            wrongType(key, element, "a list of text");
        texts << QString::fromStdString(element.get_ref<const std::string &>());
    }
    return texts;
}

const Json *object(const Json &map, const char *key)
{
    const auto *value = find(map, key);
    if (value && !value->is_object())
        wrongType(key, *value, "object");
    return value;
}

const Json *list(const Json &map, const char *key)
{
    const auto *value = find(map, key);
    if (value && !value->is_array())
        wrongType(key, *value, "list");
    return value;
}

const Json &asObject(const Json &value, const char *what)
{
    if (!value.is_object())
        wrongType(what, value, "object");
    return value;
}

Json write(const std::optional<QString> &value)
{
    // Empty becomes JSON null, which find reads back as absent.
    return value ? Json(value->toStdString()) : Json();
}

Json write(const std::optional<bool> &value)
{
    return value ? Json(*value) : Json();
}

Json write(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json();
}

Json writeMs(const std::optional<QDateTime> &value)
{
    return value ? Json(value->toMSecsSinceEpoch()) : Json();
}

Json write(const QStringList &values)
{
    // Always an array, even when empty, so an empty list is written as [] rather than null.
    Json list = Json::array();
    for (const auto &value : values)
        list.push_back(value.toStdString());
    return list;
}

} // namespace jsonFields

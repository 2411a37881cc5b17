/*
 * Reads and writes one key-value pair, and lists of them, through the shared record-list helpers.
 */
#include "key_value_object.h"

#include "record_fields.h"

void KeyValueObject::fromJson(const Json &json)
{
    const auto &map = jsonFields::asObject(json, "key-value object");
    const auto text = jsonFields::text(map, "key");
    if (!text)
        throw TypeError(QStringLiteral("\"key\" is missing"));
    key = *text;
    // A missing value becomes JSON null, whereas a missing or null key throws above.
    value = map.contains("value") ? map["value"] : Json();
}

Json KeyValueObject::toJson() const
{
    return Json{{"key", key.toStdString()}, {"value", value}};
}

std::optional<QList<KeyValueObject>> KeyValueObject::readList(const Json &map, const char *key)
{
    return readRecordList<KeyValueObject>(map, key);
}

Json KeyValueObject::writeList(const QList<KeyValueObject> &list)
{
    return writeRecordList(list);
}

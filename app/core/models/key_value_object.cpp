#include "key_value_object.h"

void KeyValueObject::fromJson(const Json &json)
{
    const auto &map = jsonFields::asObject(json, "key-value object");
    const auto text = jsonFields::text(map, "key");
    if (!text)
        throw TypeError(QStringLiteral("\"key\" is missing"));
    key = *text;
    value = map.contains("value") ? map["value"] : Json();
}

Json KeyValueObject::toJson() const
{
    return Json{{"key", key.toStdString()}, {"value", value}};
}

std::optional<QList<KeyValueObject>> KeyValueObject::readList(const Json &map, const char *key)
{
    const auto *list = jsonFields::list(map, key);
    if (!list)
        return std::nullopt;
    QList<KeyValueObject> objects;
    for (const auto &element : *list) {
        KeyValueObject object;
        object.fromJson(element);
        objects << object;
    }
    return objects;
}

Json KeyValueObject::writeList(const QList<KeyValueObject> &list)
{
    Json json = Json::array();
    for (const auto &object : list)
        json.push_back(object.toJson());
    return json;
}

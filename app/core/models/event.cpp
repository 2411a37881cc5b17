/*
 * Reads and writes the event as JSON. Its plain fields go through a field table in each direction,
 * and the systemData list is read and written as key-value records.
 */
#include "event.h"

#include "record_fields.h"

void Event::fromJson(const Json &json)
{
    readAllOrNothing(*this, [&](Event &next) {
        const auto &map = jsonFields::asObject(json, "event");
        // tenantCode is read here through the table but written apart below.
        readFields<Event>(next, map,
                          {{"id", &Event::id},
                           {"active", &Event::active},
                           {"eventBegin", &Event::eventBegin},
                           {"eventEnd", &Event::eventEnd},
                           {"eventShortCode", &Event::eventShortCode},
                           {"name", &Event::name},
                           {"tenantCode", &Event::tenantCode}});
        // The list is replaced only when readList gives one; otherwise it keeps its value.
        if (auto systemData = KeyValueObject::readList(map, "systemData"))
            next.systemData = *systemData;
    });
}

Json Event::toJson() const
{
    Json map = Json::object();
    writeFields<Event>(*this, map,
                       {{"id", &Event::id},
                        {"active", &Event::active},
                        {"eventBegin", &Event::eventBegin},
                        {"eventEnd", &Event::eventEnd},
                        {"eventShortCode", &Event::eventShortCode},
                        {"name", &Event::name}});
    // The list is always written, also when empty; tenantCode follows it.
    map["systemData"] = KeyValueObject::writeList(systemData);
    map["tenantCode"] = jsonFields::write(tenantCode);
    return map;
}

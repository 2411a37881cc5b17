/*
 * Reads and writes the event's behaviour settings as JSON. Both flags and the blink time get their
 * defaults when the key is missing, the message and question texts go through one shared field
 * table, and the two namespaces are read one by one. toJson writes the two flags itself and every
 * other field through a single table.
 */
#include "app_setting.h"

#include "record_fields.h"

void AppSetting::fromJson(const Json &json)
{
    // The fields are set on `next`, the record that readAllOrNothing hands in, rather than on this
    // record directly.
    readAllOrNothing(*this, [&](AppSetting &next) {
        const auto &map = jsonFields::asObject(json, "appSetting");
        // A missing key gives the default, so dashboard is true and checkPaid false unless the
        // JSON says otherwise.
        next.dashboard = jsonFields::boolean(map, "dashboard").value_or(true);
        next.checkPaid = jsonFields::boolean(map, "checkPaid").value_or(false);
        readFields<AppSetting>(next, map,
                               {{"messageNotPaid", &AppSetting::messageNotPaid},
                                {"messageWelcome", &AppSetting::messageWelcome},
                                {"recordQuestion", &AppSetting::recordQuestion},
                                {"uploadQuestion", &AppSetting::uploadQuestion},
                                {"speakerReadyRoomName", &AppSetting::speakerReadyRoomName}});
        // Always set after a read: a missing key gives defaultBlinkSecond, 5.
        next.blinkSecond = jsonFields::integer(map, "blinkSecond").value_or(defaultBlinkSecond);
        next.namespace_ = jsonFields::text(map, "namespace");
        next.timerNamespace = jsonFields::text(map, "timerNamespace");
    });
}

Json AppSetting::toJson() const
{
    Json map = Json::object();
    map["dashboard"] = dashboard;
    map["checkPaid"] = checkPaid;
    // The blink time and both namespaces are written through the table here, although they are
    // read on their own above.
    writeFields<AppSetting>(*this, map,
                            {{"messageNotPaid", &AppSetting::messageNotPaid},
                             {"messageWelcome", &AppSetting::messageWelcome},
                             {"recordQuestion", &AppSetting::recordQuestion},
                             {"uploadQuestion", &AppSetting::uploadQuestion},
                             {"speakerReadyRoomName", &AppSetting::speakerReadyRoomName},
                             {"blinkSecond", &AppSetting::blinkSecond},
                             {"namespace", &AppSetting::namespace_},
                             {"timerNamespace", &AppSetting::timerNamespace}});
    return map;
}

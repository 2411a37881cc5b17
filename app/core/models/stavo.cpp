/*
 * Converts the event configuration to and from JSON and derives the values other code asks of it.
 * fromJson reads every field into a working record through readAllOrNothing, and each nested block
 * is parsed by its own fromJson, so an error in any block fails the whole read and leaves this
 * record as it was. toJson gives the full form, and toStoredJson starts from it and blanks the
 * credentials before storing. The getters throw or return empty text when a part is absent.
 */
#include "stavo.h"

#include "record_fields.h"

namespace {

template<typename R>
std::optional<R> readNested(const Json &map, const char *key)
{
    const auto *value = jsonFields::find(map, key);
    if (!value)
        return std::nullopt;
    R record;
    record.fromJson(*value);
    return record;
}

template<typename R>
Json writeNested(const std::optional<R> &record)
{
    // A missing record is written as JSON null.
    return record ? record->toJson() : Json();
}

} // namespace

Stavo Stavo::read(const Json &json)
{
    Stavo stavo;
    stavo.fromJson(json);
    return stavo;
}

void Stavo::fromJson(const Json &json)
{
    readAllOrNothing(*this, [&](Stavo &next) {
        const auto &map = jsonFields::asObject(json, "stavo");
        next.id = jsonFields::text(map, "id");
        next.active = jsonFields::boolean(map, "active");
        next.appSetting = readNested<AppSetting>(map, "appSetting");
        next.created = jsonFields::msDateTime(map, "created");
        next.creator = jsonFields::text(map, "creator");
        next.deleted = jsonFields::boolean(map, "deleted");
        next.endpoint = readNested<StavoEndpoint>(map, "endpoint");
        next.event = readNested<Event>(map, "event");
        next.eventShortCode = jsonFields::text(map, "eventShortCode");
        next.stavoCode = jsonFields::text(map, "stavoCode");
        next.mode = jsonFields::text(map, "mode");
        next.modified = jsonFields::msDateTime(map, "modified");
        next.qrCodeRegExp = jsonFields::text(map, "qrCodeRegExp");
        // remarks is replaced only when the list can be read; tickets below falls back to an empty
        // list instead.
        if (auto remarks = KeyValueObject::readList(map, "remarks"))
            next.remarks = *remarks;
        next.storage = readNested<StavoStorage>(map, "storage");
        next.tenantCode = jsonFields::text(map, "tenantCode");
        next.tickets = jsonFields::textList(map, "tickets").value_or(QStringList());
        next.oAuth = readNested<StavoOauth>(map, "oAuth");
    });
}

Json Stavo::toJson() const
{
    Json map = Json::object();
    map["id"] = jsonFields::write(id);
    map["active"] = jsonFields::write(active);
    map["appSetting"] = writeNested(appSetting);
    map["created"] = jsonFields::writeMs(created);
    map["creator"] = jsonFields::write(creator);
    map["deleted"] = jsonFields::write(deleted);
    map["endpoint"] = writeNested(endpoint);
    map["event"] = writeNested(event);
    map["eventShortCode"] = jsonFields::write(eventShortCode);
    map["stavoCode"] = jsonFields::write(stavoCode);
    map["mode"] = jsonFields::write(mode);
    map["modified"] = jsonFields::writeMs(modified);
    map["qrCodeRegExp"] = jsonFields::write(qrCodeRegExp);
    map["remarks"] = KeyValueObject::writeList(remarks);
    map["storage"] = writeNested(storage);
    map["tenantCode"] = jsonFields::write(tenantCode);
    map["tickets"] = jsonFields::write(tickets);
    map["oAuth"] = writeNested(oAuth);
    return map;
}

Json Stavo::toStoredJson() const
{
    auto map = toJson();
    // StavoStorage::toJson always writes its settings under "config", whichever key they were read
    // from, so this one path covers both S3 and MinIO; only an S3 config has signSecret.
    auto &config = map["storage"];
    if (config.is_object() && config["config"].is_object() && config["config"].contains("signSecret"))
        config["config"]["signSecret"] = nullptr;
    auto &oAuth = map["oAuth"];
    if (oAuth.is_object()) {
        // The keys are set to null rather than removed, so the stored shape matches toJson's.
        oAuth["clientSecret"] = nullptr;
        if (oAuth["windows"].is_object())
            oAuth["windows"]["clientSecret"] = nullptr;
    }
    return map;
}

QString Stavo::getEventShortCode() const
{
    // The id is checked first, so a record with neither an id nor a code reports "Stavo Invalid".
    if (!id)
        throw NvException(QStringLiteral("Stavo Invalid"));
    if (!eventShortCode)
        throw NvException(QStringLiteral("Invalid Event Short Code In Stavo"));
    return *eventShortCode;
}

QString Stavo::getTargetFolder() const
{
    if (!storage)
        return {};
    // baseConfig reaches the folder that both storage kinds share.
    return storage->baseConfig().folder.value_or(QString());
}

bool Stavo::hasHint() const
{
    // A hints address that is present but empty still counts.
    return endpoint && endpoint->hintsUrl.has_value();
}

/*
 * Reads and writes the sign-in settings and their nested desktop block. The desktop block goes
 * through a field table. The outer block is read by hand because "scopes" is required and
 * "windows" is an optional nested record.
 */
#include "stavo_oauth.h"

#include "record_fields.h"

namespace {
const std::initializer_list<RecordField<StavoWindows>> windowsFields = {
    {"clientId", &StavoWindows::clientId},
    {"clientSecret", &StavoWindows::clientSecret},
    {"redirectUri", &StavoWindows::redirectUri},
};
} // namespace

void StavoWindows::fromJson(const Json &json)
{
    readAllOrNothing(*this, [&](StavoWindows &next) { readFields(next, jsonFields::asObject(json, "windows"), windowsFields); });
}

Json StavoWindows::toJson() const
{
    Json map = Json::object();
    writeFields(*this, map, windowsFields);
    return map;
}

void StavoOauth::fromJson(const Json &json)
{
    readAllOrNothing(*this, [&](StavoOauth &next) {
        const auto &map = jsonFields::asObject(json, "oAuth");
        next.provider = jsonFields::text(map, "provider");
        next.redirectUri = jsonFields::text(map, "redirectUri");
        const auto scopes = jsonFields::textList(map, "scopes");
        // A missing "scopes" list fails this block's whole read.
        if (!scopes)
            throw TypeError(QStringLiteral("\"scopes\" is missing"));
        next.scopes = *scopes;
        next.clientId = jsonFields::text(map, "clientId");
        next.clientSecret = jsonFields::text(map, "clientSecret");
        // Cleared first, since it is set below only when "windows" is an object.
        next.windows.reset();
        if (const auto *windows = jsonFields::object(map, "windows")) {
            StavoWindows record;
            record.fromJson(*windows);
            next.windows = record;
        }
    });
}

Json StavoOauth::toJson() const
{
    Json map = Json::object();
    map["provider"] = jsonFields::write(provider);
    map["redirectUri"] = jsonFields::write(redirectUri);
    map["clientSecret"] = jsonFields::write(clientSecret);
    map["scopes"] = jsonFields::write(scopes);
    map["clientId"] = jsonFields::write(clientId);
    // An absent desktop block is written as null; Stavo::toStoredJson blanks its clientSecret only
    // when it is an object.
    map["windows"] = windows ? windows->toJson() : Json();
    return map;
}

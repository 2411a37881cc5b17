/*
 * Reads and writes delegates and their institutions as JSON. The plain text fields go through
 * field tables; the two lists, the email, the institution and the display name are handled by
 * hand. Lists and the institution are read only when they hold something, and the institution is
 * read as a record of its own. readList and writeList hand whole lists to the generic record
 * helpers.
 */
#include "delegate.h"

#include "record_fields.h"

namespace {
const std::initializer_list<RecordField<Institution>> institutionFields = {
    {"name", &Institution::name},
    {"department", &Institution::department},
    {"position", &Institution::position},
};

const std::initializer_list<RecordField<Delegate>> headFields = {
    {"id", &Delegate::id},           {"barcode", &Delegate::barcode},       {"firstName", &Delegate::firstName},
    {"gender", &Delegate::gender},   {"middleName", &Delegate::middleName}, {"lastName", &Delegate::lastName},
    {"title", &Delegate::title},
};
} // namespace

void Institution::fromJson(const Json &json)
{
    jsonFields::reportingAsText([&] {
        // The institution is read from a JSON object through its own field table.
        readAllOrNothing(*this, [&](Institution &next) { readFields(next, jsonFields::asObject(json, "institution"), institutionFields); });
    });
}

Json Institution::toJson() const
{
    Json map = Json::object();
    writeFields(*this, map, institutionFields);
    return map;
}

void Delegate::fromJson(const Json &json)
{
    jsonFields::reportingAsText([&] {
        readAllOrNothing(*this, [&](Delegate &next) {
            const auto &map = jsonFields::asObject(json, "delegate");
            // The head fields first, through the shared table; the rest by hand below.
            readFields(next, map, headFields);
            // The lists and the institution are read only when present and not empty.
            if (const auto biography = jsonFields::textList(map, "biography"); biography && !biography->isEmpty())
                next.biography = *biography;
            if (const auto subspecialty = jsonFields::textList(map, "subspecialty"); subspecialty && !subspecialty->isEmpty())
                next.subspecialty = *subspecialty;
            next.email = jsonFields::text(map, "email");
            // An empty object is treated like a missing one, so no empty institution is made.
            if (const auto *institution = jsonFields::object(map, "institution"); institution && !institution->empty()) {
                Institution record;
                record.fromJson(*institution);
                next.institution = record;
            }
            next.displayName = jsonFields::text(map, "displayName");
        });
    });
}

Json Delegate::toJson() const
{
    Json map = Json::object();
    writeFields(*this, map, headFields);
    // Lists are always written, also when empty.
    map["biography"] = jsonFields::write(biography);
    map["subspecialty"] = jsonFields::write(subspecialty);
    map["email"] = jsonFields::write(email);
    // With no institution the key is written with an empty Json value, not left out.
    map["institution"] = institution ? institution->toJson() : Json();
    map["displayName"] = jsonFields::write(displayName);
    return map;
}

QString Delegate::displayNameWithTitle() const
{
    const auto name = displayName && !displayName->isEmpty() ? *displayName : QStringLiteral("Unknown Name");
    // Without a title the result starts with a space: no title and display name "Ann Lee" give "
    // Ann Lee".
    return title.value_or(QString()) + QLatin1Char(' ') + name;
}

std::optional<QList<Delegate>> Delegate::readList(const Json &map, const char *key)
{
    // Reads through the generic record-list reader, which gives nothing when there is no list to
    // read.
    return readRecordList<Delegate>(map, key);
}

Json Delegate::writeList(const QList<Delegate> &list)
{
    return writeRecordList(list);
}

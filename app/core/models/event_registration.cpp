/*
 * Reads and writes registrations and their wallet items as JSON. Each record's fields are split
 * into tables around the lists it handles by hand, remarks and wallet items, so reading and
 * writing walk the keys in one order. Each wallet item is read and written as a record of its own.
 * getDisplayName and speakerName build the text shown for a person.
 */
#include "event_registration.h"

#include "record_fields.h"

namespace {

// Fields in their JSON order, around the lists that the records read and write themselves.
const std::initializer_list<RecordField<WalletItem>> walletHead = {
    {"id", &WalletItem::id},
    {"active", &WalletItem::active},
    {"created", &WalletItem::created},
    {"creator", &WalletItem::creator},
    {"deleted", &WalletItem::deleted},
    {"delivered", &WalletItem::delivered},
    {"eventShortCode", &WalletItem::eventShortCode},
    {"eventRegistrationCode", &WalletItem::eventRegistrationCode, nullptr, ReadAs::anyAsText},
    {"modified", &WalletItem::modified},
    {"name", &WalletItem::name},
    {"productCategories", &WalletItem::productCategories},
    {"printLayoutCodes", &WalletItem::printLayoutCodes},
    {"productCode", &WalletItem::productCode},
};
// ... "remarks" ...
const std::initializer_list<RecordField<WalletItem>> walletTail = {
    {"takenTime", &WalletItem::takenTime},
    {"tenantCode", &WalletItem::tenantCode},
    {"waived", &WalletItem::waived},
    {"walletItemCode", &WalletItem::walletItemCode},
};

// Registrations are split three ways, around "remarks" and "walletItems".
const std::initializer_list<RecordField<EventRegistration>> registrationHead = {
    {"id", &EventRegistration::id},
    {"active", &EventRegistration::active},
    {"created", &EventRegistration::created},
    {"creator", &EventRegistration::creator},
    {"country", &EventRegistration::country},
    {"deleted", &EventRegistration::deleted},
    {"eventShortCode", &EventRegistration::eventShortCode},
    {"eventRegistrationCode", &EventRegistration::eventRegistrationCode, nullptr, ReadAs::anyAsText},
    {"email", &EventRegistration::email},
    {"firstName", &EventRegistration::firstName},
    {"lastName", &EventRegistration::lastName},
    {"modified", &EventRegistration::modified},
    {"oAuthIntegratorCode", &EventRegistration::oAuthIntegratorCode},
};
// ... "remarks" ...
const std::initializer_list<RecordField<EventRegistration>> registrationMiddle = {
    {"roles", &EventRegistration::roles},
    {"tenantCode", &EventRegistration::tenantCode},
    {"title", &EventRegistration::title},
};
// ... "walletItems" ...
const std::initializer_list<RecordField<EventRegistration>> registrationTail = {
    {"isPaid", &EventRegistration::isPaid},
    {"adminRoles", &EventRegistration::adminRoles},
};

} // namespace

void WalletItem::fromJson(const Json &json)
{
    readAllOrNothing(*this, [&](WalletItem &next) {
        const auto &map = jsonFields::asObject(json, "wallet item");
        readFields(next, map, walletHead);
        // Remarks are replaced only when readList gives a list; otherwise they keep their value.
        if (auto remarks = KeyValueObject::readList(map, "remarks"))
            next.remarks = *remarks;
        readFields(next, map, walletTail);
    });
}

Json WalletItem::toJson() const
{
    Json map = Json::object();
    writeFields(*this, map, walletHead);
    map["remarks"] = KeyValueObject::writeList(remarks);
    writeFields(*this, map, walletTail);
    return map;
}

// A record made fresh, so every field that the JSON lacks keeps its default.
EventRegistration EventRegistration::read(const Json &json)
{
    EventRegistration registration;
    registration.fromJson(json);
    return registration;
}

void EventRegistration::fromJson(const Json &json)
{
    jsonFields::reportingAsText([&] {
        readAllOrNothing(*this, [&](EventRegistration &next) {
            const auto &map = jsonFields::asObject(json, "registration");
            readFields(next, map, registrationHead);
            if (auto remarks = KeyValueObject::readList(map, "remarks"))
                next.remarks = *remarks;
            readFields(next, map, registrationMiddle);
            // Each wallet item is read with WalletItem::fromJson through the generic list reader.
            if (auto items = readRecordList<WalletItem>(map, "walletItems"))
                next.walletItems = *items;
            // Read last, matching the order toJson writes.
            readFields(next, map, registrationTail);
        });
    });
}

Json EventRegistration::toJson() const
{
    Json map = Json::object();
    writeFields(*this, map, registrationHead);
    map["remarks"] = KeyValueObject::writeList(remarks);
    writeFields(*this, map, registrationMiddle);
    // The list is always written, also when it is empty.
    map["walletItems"] = writeRecordList(walletItems);
    writeFields(*this, map, registrationTail);
    return map;
}

QString EventRegistration::getDisplayName() const
{
    // Both names must be present and non-empty; a first name alone falls through to the email.
    if (firstName && !firstName->isEmpty() && lastName && !lastName->isEmpty())
        return *firstName + QLatin1Char(' ') + *lastName;
    if (email && !email->isEmpty())
        return *email;
    // With neither a full name nor an email, the fallback text is used.
    return QStringLiteral("Guest");
}

QString EventRegistration::speakerName() const
{
    // The display name and the registration code in parentheses: "Ann Lee (R12)"; with no code,
    // "Ann Lee ()".
    return getDisplayName() + QStringLiteral(" (") + eventRegistrationCode.value_or(QString()) + QLatin1Char(')');
}

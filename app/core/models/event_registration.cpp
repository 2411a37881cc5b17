#include "event_registration.h"

#include "record_fields.h"

std::optional<QString> readAsText(const Json &map, const char *key)
{
    const auto *value = jsonFields::find(map, key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return QString::fromStdString(value->get_ref<const std::string &>());
    return QString::fromStdString(value->dump());
}

void WalletItem::fromJson(const Json &json)
{
    readAllOrNothing(*this, [&](WalletItem &next) {
        const auto &map = jsonFields::asObject(json, "wallet item");
        readFields<WalletItem>(next, map,
                               {{"id", &WalletItem::id},
                                {"active", &WalletItem::active},
                                {"created", &WalletItem::created},
                                {"creator", &WalletItem::creator},
                                {"deleted", &WalletItem::deleted},
                                {"delivered", &WalletItem::delivered},
                                {"eventShortCode", &WalletItem::eventShortCode},
                                {"modified", &WalletItem::modified},
                                {"name", &WalletItem::name},
                                {"productCategories", &WalletItem::productCategories},
                                {"printLayoutCodes", &WalletItem::printLayoutCodes},
                                {"productCode", &WalletItem::productCode},
                                {"takenTime", &WalletItem::takenTime},
                                {"tenantCode", &WalletItem::tenantCode},
                                {"waived", &WalletItem::waived},
                                {"walletItemCode", &WalletItem::walletItemCode}});
        next.eventRegistrationCode = readAsText(map, "eventRegistrationCode");
        if (auto remarks = KeyValueObject::readList(map, "remarks"))
            next.remarks = *remarks;
    });
}

Json WalletItem::toJson() const
{
    Json map = Json::object();
    writeFields<WalletItem>(*this, map,
                            {{"id", &WalletItem::id},
                             {"active", &WalletItem::active},
                             {"created", &WalletItem::created},
                             {"creator", &WalletItem::creator},
                             {"deleted", &WalletItem::deleted},
                             {"delivered", &WalletItem::delivered},
                             {"eventShortCode", &WalletItem::eventShortCode},
                             {"eventRegistrationCode", &WalletItem::eventRegistrationCode},
                             {"modified", &WalletItem::modified},
                             {"name", &WalletItem::name},
                             {"productCategories", &WalletItem::productCategories},
                             {"printLayoutCodes", &WalletItem::printLayoutCodes},
                             {"productCode", &WalletItem::productCode}});
    map["remarks"] = KeyValueObject::writeList(remarks);
    writeFields<WalletItem>(*this, map,
                            {{"takenTime", &WalletItem::takenTime},
                             {"tenantCode", &WalletItem::tenantCode},
                             {"waived", &WalletItem::waived},
                             {"walletItemCode", &WalletItem::walletItemCode}});
    return map;
}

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
            readFields<EventRegistration>(next, map,
                                          {{"id", &EventRegistration::id},
                                           {"active", &EventRegistration::active},
                                           {"created", &EventRegistration::created},
                                           {"creator", &EventRegistration::creator},
                                           {"country", &EventRegistration::country},
                                           {"deleted", &EventRegistration::deleted},
                                           {"eventShortCode", &EventRegistration::eventShortCode},
                                           {"email", &EventRegistration::email},
                                           {"firstName", &EventRegistration::firstName},
                                           {"lastName", &EventRegistration::lastName},
                                           {"modified", &EventRegistration::modified},
                                           {"oAuthIntegratorCode", &EventRegistration::oAuthIntegratorCode},
                                           {"roles", &EventRegistration::roles},
                                           {"tenantCode", &EventRegistration::tenantCode},
                                           {"title", &EventRegistration::title},
                                           {"isPaid", &EventRegistration::isPaid},
                                           {"adminRoles", &EventRegistration::adminRoles}});
            next.eventRegistrationCode = readAsText(map, "eventRegistrationCode");
            if (auto remarks = KeyValueObject::readList(map, "remarks"))
                next.remarks = *remarks;
            if (const auto *items = jsonFields::list(map, "walletItems")) {
                next.walletItems.clear();
                for (const auto &element : *items) {
                    WalletItem item;
                    item.fromJson(element);
                    next.walletItems << item;
                }
            }
        });
    });
}

Json EventRegistration::toJson() const
{
    Json items = Json::array();
    for (const auto &item : walletItems)
        items.push_back(item.toJson());
    Json map = Json::object();
    writeFields<EventRegistration>(*this, map,
                                   {{"id", &EventRegistration::id},
                                    {"active", &EventRegistration::active},
                                    {"created", &EventRegistration::created},
                                    {"creator", &EventRegistration::creator},
                                    {"country", &EventRegistration::country},
                                    {"deleted", &EventRegistration::deleted},
                                    {"eventShortCode", &EventRegistration::eventShortCode},
                                    {"eventRegistrationCode", &EventRegistration::eventRegistrationCode},
                                    {"email", &EventRegistration::email},
                                    {"firstName", &EventRegistration::firstName},
                                    {"lastName", &EventRegistration::lastName},
                                    {"modified", &EventRegistration::modified},
                                    {"oAuthIntegratorCode", &EventRegistration::oAuthIntegratorCode}});
    map["remarks"] = KeyValueObject::writeList(remarks);
    writeFields<EventRegistration>(*this, map,
                                   {{"roles", &EventRegistration::roles},
                                    {"tenantCode", &EventRegistration::tenantCode},
                                    {"title", &EventRegistration::title}});
    map["walletItems"] = items;
    map["isPaid"] = jsonFields::write(isPaid);
    map["adminRoles"] = jsonFields::write(adminRoles);
    return map;
}

QString EventRegistration::getDisplayName() const
{
    if (firstName && !firstName->isEmpty() && lastName && !lastName->isEmpty())
        return *firstName + QLatin1Char(' ') + *lastName;
    if (email && !email->isEmpty())
        return *email;
    return QStringLiteral("Guest");
}

QString EventRegistration::speakerName() const
{
    return getDisplayName() + QStringLiteral(" (") + eventRegistrationCode.value_or(QString()) + QLatin1Char(')');
}

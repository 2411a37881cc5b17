/*
 * Chat records and the filters that find them. One field table serves both fromJson and toJson, so
 * the keys read and written are always the same set. toString prints the fields for logs, with
 * "null" for any missing value. ChatQuery turns its room names into a repository filter for one of
 * three shapes of search.
 */
#include "chat.h"

#include "nv_date_time_helper/date_time_helper.h"
#include "record_fields.h"

namespace {
// Shared by reading and writing: a field added here is read and written alike.
const std::initializer_list<RecordField<Chat>> chatFields = {
    {"id", &Chat::id},
    {"from", &Chat::from},
    {"content", &Chat::content},
    {"destinations", &Chat::destinations},
    {"created", &Chat::created},
    {"read", &Chat::read},
    {"success", &Chat::success},
    {"receiveTime", &Chat::receiveTime},
};

QString textOrNull(const std::optional<QString> &text)
{
    // Log text: a missing value prints as the word null.
    return text.value_or(QStringLiteral("null"));
}

QString dateOrNull(const std::optional<QDateTime> &dateTime)
{
    // ISO time with milliseconds, or the word null.
    return dateTime ? dateTime->toString(Qt::ISODateWithMs) : QStringLiteral("null");
}
} // namespace

Chat Chat::fromJsonNew(const Json &json)
{
    Chat chat;
    chat.fromJson(json);
    return chat;
}

void Chat::fromJson(const Json &json)
{
    readAllOrNothing(*this, [&](Chat &next) { readFields(next, jsonFields::asObject(json, "chat"), chatFields); });
}

Json Chat::toJson() const
{
    Json map = Json::object();
    writeFields(*this, map, chatFields);
    return map;
}

QString Chat::getCreated() const
{
    // Empty text without a creation time; otherwise formatted by DateTimeHelper.
    return created ? DateTimeHelper::toMMDDHHmm(*created) : QString();
}

QString Chat::toString() const
{
    // Leaves out id and receiveTime; success prints as true, false or null.
    return QStringLiteral("Chat{from: %1, content: %2, destinations: [%3], created: %4, read: %5, success: %6}")
        .arg(textOrNull(from), textOrNull(content), destinations.join(QStringLiteral(", ")), dateOrNull(created), dateOrNull(read),
             success ? (*success ? QStringLiteral("true") : QStringLiteral("false")) : QStringLiteral("null"));
}

Filter ChatQuery::toFilter() const
{
    const auto contains = [](const char *field, const QString &room) { return Filter::inList(QString::fromLatin1(field), room.toStdString()); };
    const auto sentBy = [](const QString &room) { return Filter::equals(QStringLiteral("from"), room.toStdString()); };
    std::vector<Filter> conditions;
    // Without `from`: every message whose destinations hold `to`, whoever sent it.
    if (!from)
        conditions.push_back(contains("destinations", to));
    else if (crossQuery)
        conditions.push_back(Filter::any({Filter::all({sentBy(*from), contains("destinations", to)}),
                                          Filter::all({sentBy(to), contains("destinations", *from)})}));
    else
        conditions.push_back(Filter::all({sentBy(*from), contains("destinations", to)}));
    // Only unread ones: those whose read time is null.
    if (read)
        conditions.push_back(Filter::isNull(QStringLiteral("read")));
    return Filter::all(std::move(conditions));
}

QString toString(ChatRoomPage page)
{
    switch (page) {
    case ChatRoomPage::chatRoom:
        return QStringLiteral("ChatRoomPage.chatRoom");
    case ChatRoomPage::unreadMessageList:
        return QStringLiteral("ChatRoomPage.unreadMessageList");
    case ChatRoomPage::selectChatRoom:
        return QStringLiteral("ChatRoomPage.selectChatRoom");
    }
    // Reached only for a value outside the enum; gives empty text.
    return {};
}

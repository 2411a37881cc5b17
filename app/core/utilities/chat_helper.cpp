/*
 * Stores incoming chat messages and marks own messages that an earlier run left pending.
 * processChatAsync drops a delivery without a sources list, and drops a whole delivery that lists
 * this device as a source, as an echo. It then parses each payload item, gives it an id if it has
 * none, and skips it when the store holds an own message under that id. The rest get a receive
 * time, are saved together and are announced. A parse or store failure is logged and announced as
 * a SaveChatMessage that carries the error text.
 */
#include "chat_helper.h"

#include "chat_delivery.h"
#include "core/models/save_chat_message.h"
#include "nv_async/unawaited.h"
#include "nv_docstore_client/docstore_client.h"
#include "nv_event_bus/event_bus.h"
#include "nv_exception/nv_exception.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcChat, "ChatHelper")

namespace {

// A message from a sender that gave it no id is keyed as new messages are: sender and creation time.
void ensureId(Chat &chat)
{
    if (chat.id && !chat.id->isEmpty())
        return;
    const auto created = chat.created.value_or(QDateTime::currentDateTime());
    // For example, sender "ab" created at 1000 ms since the epoch gets the id "ab1000"; a message
    // with no creation time uses the current time.
    chat.id = chat.from.value_or(QString()) + QString::number(created.toMSecsSinceEpoch());
}

} // namespace

ChatHelper::ChatHelper(std::shared_ptr<EventBus> eventBus, std::shared_ptr<ChatStore> chatService, DeviceUUIDSource deviceUUID)
    : _eventBus(std::move(eventBus))
    , _chatService(std::move(chatService))
    , _deviceUUID(std::move(deviceUUID))
{
}

void ChatHelper::processChat(const Json &value)
{
    // Errors that leave the task are logged under lcChat.
    unawaited(processChatAsync(value), lcChat);
}

std::vector<Chat> ChatHelper::setChatsReceived(std::vector<Chat> chats)
{
    const auto now = QDateTime::currentDateTime();
    for (auto &chat : chats)
        chat.receiveTime = now;
    return chats;
}

QCoro::Task<> ChatHelper::processChatAsync(Json value)
{
    const auto sourcesIt = value.is_object() ? value.find("sources") : value.end();
    if (!value.is_object() || sourcesIt == value.end() || !sourcesIt->is_array()) {
        qCInfo(lcChat) << "chat without sources dropped";
        co_return;
    }
    // Without a device source or id, no delivery is treated as an echo.
    const auto device = _deviceUUID ? _deviceUUID() : std::nullopt;
    for (const auto &source : *sourcesIt) {
        if (device && source.is_string() && QString::fromStdString(source.get<std::string>()) == *device)
            co_return; // the echo of an own message
    }
    const auto bus = _eventBus;
    const auto store = _chatService;
    try {
        const auto payloadIt = value.find("payload");
        if (payloadIt == value.end() || !payloadIt->is_array())
            throw NvException(QStringLiteral("chat payload is not a list"));
        std::vector<Chat> chats;
        for (const auto &item : *payloadIt) {
            // A throw while parsing any item sends the whole batch to the catch, so nothing from
            // it is saved.
            auto chat = Chat::fromJsonNew(item);
            ensureId(chat);
            // A peer's id must not replace a message of this client's own (those never have a
            // receive time).
            const auto stored = store->getDB().get(store->databaseName(), store->keyOf(Json{{"id", chat.id->toStdString()}}));
            // value() gives null when receiveTime is absent, so a stored record without a receive
            // time counts as an own message.
            if (stored && stored->is_object() && stored->value("receiveTime", Json()).is_null()) {
                qCWarning(lcChat).noquote() << "incoming message with the id of an own message dropped:" << *chat.id;
                continue;
            }
            chats.push_back(std::move(chat));
        }
        // When every item was dropped, nothing is saved or announced.
        if (chats.empty())
            co_return;
        auto saved = co_await store->saveAll(setChatsReceived(std::move(chats)));
        bus->fire(SaveChatMessage{std::move(saved), std::nullopt});
    } catch (...) {
        const auto text = exceptionText(std::current_exception());
        qCWarning(lcChat).noquote() << text;
        bus->fire(SaveChatMessage{{}, text});
    }
}

QCoro::Task<int> ChatHelper::settleStalePending()
{
    const auto store = _chatService;
    const auto now = QDateTime::currentDateTime();
    std::vector<Chat> stale;
    // Every record in the chat store is checked.
    for (const auto &[key, value] : store->getDB().find(store->databaseName())) {
        Chat chat;
        try {
            chat = Chat::fromJsonNew(value);
        } catch (...) {
            continue; // a record this client cannot read is left as it is
        }
        // Own messages have no receive time; pending ones no delivery mark.
        if (chat.receiveTime || chat.success || ChatDelivery::inFlight().contains(chat.id.value_or(QString())))
            continue;
        chat.success = false;
        chat.read = now;
        stale.push_back(std::move(chat));
    }
    // Zero means nothing was stale, and then nothing is saved.
    const int count = int(stale.size());
    if (count > 0) {
        qCInfo(lcChat) << count << "messages left pending are marked not delivered";
        co_await store->saveAll(std::move(stale));
    }
    co_return count;
}

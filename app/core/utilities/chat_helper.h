#pragma once

#include "core/models/chat.h"
#include "nv_docstore_client/docstore_client.h"
#include "nv_json/json.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EventBus;

// The receiving side of room chat: what the main link's "chat" event delivers is stored in the
// "chat" store and announced with a SaveChatMessage on the event bus. One per process.
class ChatHelper {
public:
    using DeviceUUIDSource = std::function<std::optional<QString>()>;
    using ChatStore = DocstoreClient<Chat, ChatQuery>;

    ChatHelper(std::shared_ptr<EventBus> eventBus, std::shared_ptr<ChatStore> chatService, DeviceUUIDSource deviceUUID);

    // The main link's listener for "chat"; the work goes on after it returns.
    void processChat(const Json &value);
    // The same, for those who wait: completes once the messages are stored and announced.
    QCoro::Task<> processChatAsync(Json value);
    // Own messages that an earlier run left waiting for their acknowledgement are not delivered
    // (success false, read now), so that they offer the re-send. Messages in flight now stay.
    QCoro::Task<int> settleStalePending();
    // Sets the receive time of each to now.
    static std::vector<Chat> setChatsReceived(std::vector<Chat> chats);

private:
    std::shared_ptr<EventBus> _eventBus;
    std::shared_ptr<ChatStore> _chatService;
    DeviceUUIDSource _deviceUUID;
};

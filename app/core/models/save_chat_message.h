#pragma once

#include "chat.h"

#include <optional>
#include <vector>

// Posted on the event bus by ChatHelper once received messages are stored: the stored messages, or
// the text of the failure that stopped them.
struct SaveChatMessage {
    std::vector<Chat> chats;
    std::optional<QString> error;
};

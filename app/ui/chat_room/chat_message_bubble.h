#pragma once

#include "core/models/chat.h"

#include <QWidget>

#include <functional>

// One message of a conversation: its time above a bubble, own messages at the right with a green
// outline, the others at the left with a white one; beside an own message that was not delivered,
// a red button that sends it again.
class ChatMessageBubble : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxBubbleWidth = 150;

    ChatMessageBubble(const Chat &chat, bool own, std::function<void()> resend, QWidget *parent = nullptr);
};

#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// How a view model reports a result to the operator; shown by the message box.
enum class MessageStatus { tips, warning, error };

// What the message box offers below the text. No message kind selects the two-button form.
enum class MessageType { noAction, singleAction };

class Message {
public:
    Message(std::optional<QString> text, MessageStatus status)
        : text(std::move(text)), status(status) {}
    virtual ~Message() = default;

    virtual MessageType type() const { return MessageType::noAction; }

    std::optional<QString> text;
    MessageStatus status;
};

// A message with one action, run when `duration` has passed or when the operator taps "OK".
class MessageSingleAction : public Message {
public:
    MessageSingleAction(std::optional<QString> text, MessageStatus status, std::chrono::seconds duration,
                        std::function<void()> action)
        : Message(std::move(text), status), duration(duration), action(std::move(action)) {}

    MessageType type() const override { return MessageType::singleAction; }

    std::chrono::seconds duration;
    std::function<void()> action;
};

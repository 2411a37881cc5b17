#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class ChatInputRow;
class ChatRoomHeader;
class ChatRoomViewMdl;
class LoadingProgressWave;
class QFrame;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The conversation with one room: header, the title row (the blink strip on a hall, the unread and
// broadcast buttons on the Speaker Ready Room), the messages with the newest at the bottom (the
// loading wave in their place while they are read), and the input. An own message that was not delivered has a red button that sends it again.
class SessionPageChatRoomPage : public QWidget {
    Q_OBJECT

public:
    explicit SessionPageChatRoomPage(std::shared_ptr<ChatRoomViewMdl> model, QWidget *parent = nullptr);

    void render();
    ChatInputRow *input() const { return _input; }

private:
    void _renderMessages();

    std::shared_ptr<ChatRoomViewMdl> _model;
    ChatRoomHeader *_header;
    QFrame *_strip;
    QPushButton *_unreadButton;
    QPushButton *_broadcastButton;
    QScrollArea *_scroll;
    // In the list's place while the conversation is read.
    LoadingProgressWave *_loading;
    QWidget *_messages;
    QVBoxLayout *_messageLayout;
    ChatInputRow *_input;
    // The bubbles shown, by message id, with what they show: a message that has not changed
    // keeps its bubble, so a long conversation costs only its new messages.
    struct Shown {
        QString signature;
        QPointer<QWidget> bubble;
    };
    QHash<QString, Shown> _bubbles;
    quint64 _version = 0;
};

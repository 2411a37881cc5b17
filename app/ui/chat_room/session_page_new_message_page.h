#pragma once

#include <QWidget>

#include <memory>

class ChatRoomHeader;
class ChatRoomViewMdl;
class QVBoxLayout;

// The Speaker Ready Room's unread list: one card per unread message addressed to it, newest
// first, with the sender's room number and unread count; a card opens that conversation.
class SessionPageNewMessagePage : public QWidget {
    Q_OBJECT

public:
    explicit SessionPageNewMessagePage(std::shared_ptr<ChatRoomViewMdl> model, QWidget *parent = nullptr);

    void render();

private:
    std::shared_ptr<ChatRoomViewMdl> _model;
    ChatRoomHeader *_header;
    QWidget *_cards;
    QVBoxLayout *_cardLayout;
};

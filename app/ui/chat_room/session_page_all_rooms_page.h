#pragma once

#include <QWidget>

#include <memory>

class ChatInputRow;
class ChatRoomHeader;
class ChatRoomViewMdl;
class QPushButton;
class QVBoxLayout;

// The Speaker Ready Room's room selection and broadcast input: every room with a tick box and its
// unread count, Select All / Reverse / Clear, and the input that writes to the ticked rooms.
class SessionPageAllRoomsPage : public QWidget {
    Q_OBJECT

public:
    explicit SessionPageAllRoomsPage(std::shared_ptr<ChatRoomViewMdl> model, QWidget *parent = nullptr);

    void render();
    ChatInputRow *input() const { return _input; }

private:
    std::shared_ptr<ChatRoomViewMdl> _model;
    ChatRoomHeader *_header;
    QPushButton *_unreadButton;
    QPushButton *_reverseButton;
    QWidget *_rooms;
    QVBoxLayout *_roomLayout;
    ChatInputRow *_input;
};

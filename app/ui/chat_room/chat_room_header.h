#pragma once

#include <QLabel>

// The title of a chat page: white text on a green card.
class ChatRoomHeader : public QLabel {
    Q_OBJECT

public:
    explicit ChatRoomHeader(const QString &text, QWidget *parent = nullptr);
};

#pragma once

#include "core/models/chat.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class ChatRoomViewMdl;

// The chat card at the bottom of the session room's sidebar. It shows the conversation when a
// venue is selected, otherwise the page the chat model names, and follows the model's changes.
// While it exists the model keeps what it shows read from the store.
class ChatPanel : public QWidget {
    Q_OBJECT

public:
    explicit ChatPanel(std::shared_ptr<ChatRoomViewMdl> model, QWidget *parent = nullptr);
    ~ChatPanel() override;

    QWidget *page() const { return _page; }
    ChatRoomPage pageKind() const { return _kind; }

private:
    void _render();

    std::shared_ptr<ChatRoomViewMdl> _model;
    QPointer<QWidget> _page;
    ChatRoomPage _kind = ChatRoomPage::unreadMessageList;
};

/*
 * Shows one chat page chosen from the model and swaps it when the model notifies. When the wanted
 * kind equals the current one, the page is re-rendered in place; otherwise the old page goes and a
 * page of the new kind is made. The model counts the panel as a watcher from the end of
 * construction until its destruction.
 */
#include "chat_panel.h"

#include "chat_room_view_mdl.h"
#include "session_page_all_rooms_page.h"
#include "session_page_chat_room_page.h"
#include "session_page_new_message_page.h"

#include <QVBoxLayout>

ChatPanel::ChatPanel(std::shared_ptr<ChatRoomViewMdl> model, QWidget *parent)
    : QWidget(parent)
    , _model(std::move(model))
{
    setObjectName(QStringLiteral("chatPanel"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#chatPanel { background: #f4f6f4; border: 1px solid #dddddd; border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    connect(_model.get(), &BaseViewMdl::notified, this, &ChatPanel::_render);
    _render();
    _model->watch(true);
}

ChatPanel::~ChatPanel()
{
    _model->watch(false);
}

void ChatPanel::_render()
{
    // A selected venue always means the conversation, whatever chatRoomPage says.
    const auto kind = _model->selectedVenue() ? ChatRoomPage::chatRoom : _model->chatRoomPage();
    if (_page && kind == _kind) {
        if (auto *conversation = qobject_cast<SessionPageChatRoomPage *>(_page.data()))
            conversation->render();
        else if (auto *unread = qobject_cast<SessionPageNewMessagePage *>(_page.data()))
            unread->render();
        else if (auto *rooms = qobject_cast<SessionPageAllRoomsPage *>(_page.data()))
            rooms->render();
        return;
    }
    if (_page) {
        _page->hide();
        _page->deleteLater(); // its button may be what asked for the change
    }
    _kind = kind;
    switch (kind) {
    case ChatRoomPage::chatRoom:
        _page = new SessionPageChatRoomPage(_model, this);
        break;
    case ChatRoomPage::unreadMessageList:
        _page = new SessionPageNewMessagePage(_model, this);
        break;
    case ChatRoomPage::selectChatRoom:
        _page = new SessionPageAllRoomsPage(_model, this);
        break;
    }
    // The new page is appended to the layout; the hidden old one stays in it until deleteLater
    // runs.
    layout()->addWidget(_page.data());
}

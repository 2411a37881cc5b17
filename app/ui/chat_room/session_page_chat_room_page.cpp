#include "session_page_chat_room_page.h"

#include "chat_input_row.h"
#include "chat_message_bubble.h"
#include "chat_page_parts.h"
#include "chat_room_header.h"
#include "chat_room_view_mdl.h"
#include "nv_async/unawaited.h"
#include "ui/loading_progress_wave/loading_progress_wave.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcChatRoomPage, "SessionPageChatRoomPage")

SessionPageChatRoomPage::SessionPageChatRoomPage(std::shared_ptr<ChatRoomViewMdl> model, QWidget *parent)
    : QWidget(parent)
    , _model(std::move(model))
    , _header(new ChatRoomHeader(QString(), this))
    , _strip(new QFrame(this))
    , _unreadButton(ChatPageParts::textButton(QStringLiteral("srrMessageButton"), _strip))
    , _broadcastButton(ChatPageParts::textButton(QStringLiteral("broadcastButton"), _strip))
    , _scroll(new QScrollArea(this))
    , _loading(new LoadingProgressWave(std::nullopt, this))
    , _messages(new QWidget)
    , _messageLayout(new QVBoxLayout(_messages))
{
    setObjectName(QStringLiteral("chatRoomPage"));
    std::weak_ptr<ChatRoomViewMdl> weak = _model;
    _strip->setObjectName(QStringLiteral("blinkStrip"));
    auto *titleRow = new QHBoxLayout(_strip);
    titleRow->setContentsMargins(4, 2, 4, 2);
    titleRow->addWidget(_unreadButton);
    titleRow->addWidget(_broadcastButton);
    titleRow->addStretch(1);
    _strip->setMinimumHeight(8);
    _broadcastButton->setText(QStringLiteral("Broadcast"));
    connect(_unreadButton, &QPushButton::clicked, this, [weak] {
        if (const auto m = weak.lock())
            m->toNewMessagePage();
    });
    connect(_broadcastButton, &QPushButton::clicked, this, [weak] {
        if (const auto m = weak.lock())
            m->toBroadcastChatPage();
    });

    _scroll->setObjectName(QStringLiteral("chatMessageList"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _messageLayout->setContentsMargins(0, 0, 0, 0);
    _messageLayout->setSpacing(4);
    _scroll->setWidget(_messages);
    // The list stays at its newest message (the bottom) as it grows.
    connect(_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) { _scroll->verticalScrollBar()->setValue(max); });

    _input = new ChatInputRow(
        false, [weak](const QString &text) {
            if (const auto m = weak.lock())
                m->setChatInput(text);
        },
        [weak](const QString &text) {
            if (const auto m = weak.lock())
                unawaited(m->sendChat(text), lcChatRoomPage);
        },
        this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(_header);
    layout->addWidget(_strip);
    layout->addWidget(ChatPageParts::divider(false, this));
    layout->addWidget(_scroll, 1);
    _loading->setObjectName(QStringLiteral("chatLoading"));
    _loading->setAccessibleName(QStringLiteral("Loading messages"));
    _loading->hide();
    layout->addWidget(_loading, 1, Qt::AlignCenter);
    layout->addWidget(ChatPageParts::divider(false, this));
    layout->addWidget(_input);
    render();
    QTimer::singleShot(0, _input->edit(), [edit = _input->edit()] { edit->setFocus(); });
}

void SessionPageChatRoomPage::render()
{
    const auto &model = *_model;
    _header->setText(model.chatWithRoom() ? QStringLiteral("Chat to ") + *model.chatWithRoom() : QString());
    const bool speakerReadyRoom = model.selfRoomName() == model.speakerReadyRoomName();
    const bool buttons = !model.selectedVenue();
    _unreadButton->setVisible(buttons);
    _broadcastButton->setVisible(buttons);
    const int unread = model.shown().unreadToSpeakerReadyRoom;
    ChatPageParts::setAlert(_unreadButton, QStringLiteral("SRR message (%1)").arg(unread), unread > 0);
    // The strip blinks red on a hall when the other room writes.
    const auto count = model.blinkCount();
    const bool red = !speakerReadyRoom && count && *count % 2 == 0;
    _strip->setProperty("blinkOn", red);
    _strip->setStyleSheet(red ? QStringLiteral("#blinkStrip { background: #e53935; border-top-left-radius: 8px; border-top-right-radius: 8px; }")
                              : QStringLiteral("#blinkStrip { background: transparent; }"));
    _input->setText(model.chatInput());
    const bool loading = model.isConversationLoading();
    _loading->setVisible(loading);
    _scroll->setVisible(!loading);
    if (!loading)
        _renderMessages();
}

void SessionPageChatRoomPage::_renderMessages()
{
    const auto &model = *_model;
    if (model.shown().version == _version && _version != 0)
        return; // a blink tick: the messages are the same
    _version = model.shown().version;
    while (auto *item = _messageLayout->takeAt(0))
        delete item; // the bubbles stay; the layout is refilled below
    const auto self = model.selfRoomName();
    std::weak_ptr<ChatRoomViewMdl> weak = _model;
    QHash<QString, Shown> kept;
    _messageLayout->addStretch(1);
    const auto &chats = model.shown().conversation;
    // Newest first in the model; newest at the bottom here.
    for (auto it = chats.crbegin(); it != chats.crend(); ++it) {
        const auto chat = *it;
        const auto id = chat.id.value_or(QString());
        const auto signature = chat.getCreated() + QLatin1Char('|') + (chat.success ? QString::number(*chat.success) : QStringLiteral("-"))
                               + QLatin1Char('|') + chat.content.value_or(QString());
        auto shown = _bubbles.take(id);
        if (!shown.bubble || shown.signature != signature) {
            if (shown.bubble) {
                shown.bubble->hide();
                shown.bubble->deleteLater(); // it may be the one whose button runs now
            }
            shown = {signature, new ChatMessageBubble(chat, chat.isSendFromSelf(self), [weak, chat] {
                         if (const auto m = weak.lock())
                             unawaited(m->resendChat(chat), lcChatRoomPage);
                     }, _messages)};
        }
        _messageLayout->addWidget(shown.bubble);
        kept.insert(id, shown);
    }
    for (const auto &gone : std::as_const(_bubbles)) {
        if (gone.bubble) {
            gone.bubble->hide();
            gone.bubble->deleteLater();
        }
    }
    _bubbles = std::move(kept);
}

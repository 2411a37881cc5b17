/*
 * Builds the unread list page: a header with the unread count, a Broadcast button and a scrolling
 * column of cards, one per entry of the model's shown().unread. Each render throws away every card
 * and builds the list again from the model. A card remembers its sender and asks the model to open
 * the conversation with that sender. Every callback holds only a weak_ptr to the model, so a click
 * that comes after the model is gone does nothing.
 */
#include "session_page_new_message_page.h"

#include "chat_page_parts.h"
#include "chat_room_header.h"
#include "chat_room_view_mdl.h"
#include "nv_async/unawaited.h"
#include "nv_date_time_helper/date_time_helper.h"
#include "ui/session_page/clickable_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcNewMessagePage, "SessionPageNewMessagePage")

SessionPageNewMessagePage::SessionPageNewMessagePage(std::shared_ptr<ChatRoomViewMdl> model, QWidget *parent)
    : QWidget(parent)
    , _model(std::move(model))
    , _header(new ChatRoomHeader(QString(), this))
    , _cards(new QWidget)
    , _cardLayout(new QVBoxLayout(_cards))
{
    setObjectName(QStringLiteral("newMessagePage"));
    // The button's lambda holds only a weak_ptr, so it does not own the model, and a click after
    // the model is released is ignored.
    std::weak_ptr<ChatRoomViewMdl> weak = _model;
    auto *broadcast = ChatPageParts::textButton(QStringLiteral("broadcastButton"), this);
    broadcast->setText(QStringLiteral("Broadcast"));
    connect(broadcast, &QPushButton::clicked, this, [weak] {
        if (const auto m = weak.lock())
            m->toBroadcastChatPage();
    });
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(broadcast);
    titleRow->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("unreadList"));
    // The cards take the viewport's width and the page never scrolls sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _cardLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(_cards);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_header);
    layout->addLayout(titleRow);
    layout->addWidget(scroll, 1);
    // Rendering in the constructor means the page shows the current list before any change arrives
    // from the model.
    render();
}

void SessionPageNewMessagePage::render()
{
    const auto &model = *_model;
    const auto &unread = model.shown().unread;
    // The count is the number of unread entries, e.g. 3 entries give "SRR Message (3)".
    _header->setText(QStringLiteral("SRR Message (%1)").arg(unread.size()));
    // Every item goes, including the trailing stretch or the "No new message" label from the last
    // render, so the rebuild starts from an empty column; spacer items have no widget and are only
    // deleted.
    while (auto *item = _cardLayout->takeAt(0)) {
        if (auto *widget = item->widget()) {
            // deleteLater waits for the event loop, so hiding first makes the old card disappear
            // at once.
            widget->hide();
            widget->deleteLater(); // it may be the one whose signal runs now
        }
        delete item;
    }
    // With no unread entries, one centred grey label with stretch 1 fills the area, and the early
    // return skips the trailing stretch.
    if (unread.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No new message"), _cards);
        none->setObjectName(QStringLiteral("noNewMessage"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: grey;"));
        _cardLayout->addWidget(none, 1);
        return;
    }
    std::weak_ptr<ChatRoomViewMdl> weak = _model;
    for (const auto &chat : unread) {
        // An entry without a sender is treated as an empty sender, and the lambda keeps its own
        // copy.
        const auto sender = chat.from.value_or(QString());
        // A click starts toChatRoomPage without waiting for it, handing the task to unawaited with
        // this page's log category.
        auto *card = new ClickableFrame([weak, sender] {
            if (const auto m = weak.lock())
                unawaited(m->toChatRoomPage(sender), lcNewMessagePage);
        }, _cards);
        card->setObjectName(QStringLiteral("unreadCard"));
        card->setAccessibleName(QStringLiteral("Messages from ") + sender);
        card->setLook({.fill = Qt::white, .border = QColor(0xdd, 0xdd, 0xdd), .radius = 6});
        // The label reads "room(count)", e.g. room 12 with 2 unread gives "12(2)"; a sender
        // missing from unreadWith shows 0.
        auto *number = new QLabel(QStringLiteral("%1(%2)").arg(model.getChatRoomNumber(sender)).arg(model.shown().unreadWith.value(sender, 0)), card);
        number->setObjectName(QStringLiteral("unreadRoom"));
        // An entry without a creation time shows the current time instead.
        const auto created = chat.created.value_or(QDateTime::currentDateTime());
        auto *time = new QLabel(DateTimeHelper::toYYYYMMDD(created) + QLatin1Char(' ') + DateTimeHelper::toHHMMSS(created), card);
        time->setStyleSheet(QStringLiteral("font-size: 13px;"));
        auto *content = ClickableFrame::plainLabel(chat.content.value_or(QString()), card);
        content->setObjectName(QStringLiteral("unreadContent"));
        auto *right = new QVBoxLayout;
        right->addWidget(time);
        right->addWidget(content);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(6, 4, 6, 4);
        row->addWidget(number);
        row->addWidget(ChatPageParts::divider(true, card));
        row->addLayout(right, 1);
        _cardLayout->addWidget(card);
    }
    // The trailing stretch takes the leftover height, so a short list sits at the top.
    _cardLayout->addStretch(1);
}

#include "session_page_all_rooms_page.h"

#include "chat_input_row.h"
#include "chat_page_parts.h"
#include "chat_room_header.h"
#include "chat_room_view_mdl.h"
#include "nv_async/unawaited.h"
#include "ui/session_page/clickable_frame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcAllRoomsPage, "SessionPageAllRoomsPage")

SessionPageAllRoomsPage::SessionPageAllRoomsPage(std::shared_ptr<ChatRoomViewMdl> model, QWidget *parent)
    : QWidget(parent)
    , _model(std::move(model))
    , _header(new ChatRoomHeader(QString(), this))
    , _unreadButton(ChatPageParts::textButton(QStringLiteral("srrMessageButton"), this))
    , _reverseButton(ChatPageParts::textButton(QStringLiteral("reverseButton"), this))
    , _rooms(new QWidget)
    , _roomLayout(new QVBoxLayout(_rooms))
{
    setObjectName(QStringLiteral("allRoomsPage"));
    std::weak_ptr<ChatRoomViewMdl> weak = _model;
    // A change of the selection is shown at once: the model only changes its list.
    auto selection = [weak](void (ChatRoomViewMdl::*change)()) {
        return [weak, change] {
            if (const auto m = weak.lock()) {
                ((*m).*change)();
                m->notifyListeners();
            }
        };
    };
    connect(_unreadButton, &QPushButton::clicked, this, [weak] {
        if (const auto m = weak.lock())
            m->toNewMessagePage();
    });
    auto *selectAll = ChatPageParts::textButton(QStringLiteral("selectAllButton"), this);
    selectAll->setText(QStringLiteral("Select All"));
    connect(selectAll, &QPushButton::clicked, this, selection(&ChatRoomViewMdl::selectAllRooms));
    _reverseButton->setText(QStringLiteral("Reverse"));
    connect(_reverseButton, &QPushButton::clicked, this, selection(&ChatRoomViewMdl::reverseSelectRooms));
    auto *clear = ChatPageParts::textButton(QStringLiteral("clearButton"), this);
    clear->setText(QStringLiteral("Clear"));
    connect(clear, &QPushButton::clicked, this, selection(&ChatRoomViewMdl::clearSelectRooms));
    auto *operations = new QHBoxLayout;
    operations->addWidget(selectAll);
    operations->addWidget(_reverseButton);
    operations->addWidget(clear);
    operations->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("roomList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _roomLayout->setContentsMargins(0, 0, 0, 0);
    _roomLayout->setSpacing(2);
    scroll->setWidget(_rooms);

    _input = new ChatInputRow(
        true, [weak](const QString &text) {
            if (const auto m = weak.lock())
                m->setChatInput(text);
        },
        [weak](const QString &text) {
            if (const auto m = weak.lock())
                unawaited(m->sendChat(text), lcAllRoomsPage);
        },
        this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(_header);
    layout->addWidget(_unreadButton, 0, Qt::AlignLeft);
    layout->addLayout(operations);
    layout->addWidget(scroll, 1);
    layout->addWidget(ChatPageParts::divider(false, this));
    layout->addWidget(_input);
    render();
}

void SessionPageAllRoomsPage::render()
{
    const auto &model = *_model;
    const auto names = model.chatRoomNames();
    _header->setText(QStringLiteral("Broadcast to rooms (%1)").arg(model.chatRooms().size()));
    const int unread = model.shown().unreadToSpeakerReadyRoom;
    ChatPageParts::setAlert(_unreadButton, QStringLiteral("SRR Message (%1)").arg(unread), unread > 0);
    const auto selected = model.selectedRooms().size();
    _reverseButton->setVisible(selected > 0 && selected < names.size());
    _input->setText(model.chatInput());

    while (auto *item = _roomLayout->takeAt(0)) {
        if (auto *widget = item->widget()) {
            widget->hide();
            widget->deleteLater(); // it may be the one whose signal runs now
        }
        delete item;
    }
    std::weak_ptr<ChatRoomViewMdl> weak = _model;
    for (const auto &name : names) {
        auto *row = new QWidget(_rooms);
        auto *check = new QCheckBox(row);
        check->setObjectName(QStringLiteral("roomCheck"));
        check->setAccessibleName(name);
        check->setChecked(model.roomIsSelected(name));
        // Toggled, not clicked: a screen reader ticks through the accessibility action, which
        // toggles the box without a click.
        connect(check, &QCheckBox::toggled, this, [weak, name] {
            if (const auto m = weak.lock()) {
                m->updateSelectedChatRoomList({name});
                m->notifyListeners();
            }
        });
        auto *card = new ClickableFrame([weak, name] {
            if (const auto m = weak.lock())
                unawaited(m->toChatRoomPage(name), lcAllRoomsPage);
        }, row);
        card->setObjectName(QStringLiteral("roomCard"));
        card->setAccessibleName(QStringLiteral("Chat with ") + name);
        card->setLook({.fill = Qt::white, .border = QColor(0xdd, 0xdd, 0xdd), .radius = 6});
        auto *label = new QLabel(card);
        label->setTextFormat(Qt::PlainText);
        label->setText(name);
        label->setStyleSheet(QStringLiteral("font-size: 12px;"));
        auto *count = new QLabel(QStringLiteral("(%1)").arg(model.shown().unreadFrom.value(name, 0)), card);
        count->setObjectName(QStringLiteral("roomUnread"));
        auto *cardRow = new QHBoxLayout(card);
        cardRow->setContentsMargins(6, 2, 6, 2);
        cardRow->addWidget(label, 1);
        cardRow->addWidget(ChatPageParts::divider(true, card));
        cardRow->addWidget(count);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(check);
        line->addWidget(card, 1);
        _roomLayout->addWidget(row);
    }
    _roomLayout->addStretch(1);
}

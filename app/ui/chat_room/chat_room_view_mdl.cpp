/*
 * Runs the session room's chat: which room the operator speaks as (the selected venue, else the
 * speaker ready room), whom they write to, the broadcast selection, and a snapshot of store
 * readings that the pages draw from. A send goes through sendChat, _deliver and then _settle: the
 * chat is stored, pushed over the socket through ChatDelivery, and stored again with its delivery
 * result. A per-id attempt number lets only the latest send of a message settle it. refresh either
 * just notifies or, while a view watches, rereads the store through _reload.
 */
#include "chat_room_view_mdl.h"

#include "core/models/save_chat_message.h"
#include "core/models/stavo.h"
#include "core/session_room/session_programme.h"
#include "core/utilities/chat_delivery.h"
#include "nv_async/unawaited.h"
#include "nv_exception/nv_exception.h"
#include "nv_socket_api/socket_helper.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcChatRoom, "ChatRoomViewMdl")

namespace {

// The ids a successful acknowledgement lists as delivered.
QSet<QString> deliveredIds(const SocketApiResponse &response)
{
    QSet<QString> ids;
    // Only the first data element is read. Example: data [{"payload": [{"id": "A1"}, {"id": 5}]}]
    // gives {A1}; the numeric id is skipped, and an unsuccessful response gives an empty set.
    if (!response.isSuccessful() || response.data.empty() || !response.data.front().is_object())
        return ids;
    const auto &first = response.data.front();
    const auto payload = first.find("payload");
    if (payload == first.end() || !payload->is_array())
        return ids;
    for (const auto &item : *payload) {
        if (item.is_object() && item.contains("id") && item["id"].is_string())
            ids.insert(QString::fromStdString(item["id"].get<std::string>()));
    }
    return ids;
}

// The messages from a room (any, when none) to a room that nobody has read yet.
ChatQuery unreadQuery(std::optional<QString> from, QString to)
{
    ChatQuery query;
    query.from = std::move(from);
    query.to = std::move(to);
    query.read = true;
    return query;
}

} // namespace

ChatRoomViewMdl::ChatRoomViewMdl(Services services)
    : _services(std::move(services))
{
    // Each second the counter steps up until it equals _blinkSecond; the next tick clears it and
    // stops the timer, and every tick notifies. With a blink second of 3 the counter goes 0, 1, 2,
    // 3 and then unset, four ticks after _startBlink.
    _blinkTimer.setInterval(1000);
    connect(&_blinkTimer, &QTimer::timeout, this, [this] {
        if (_blinkCount == _blinkSecond()) {
            _blinkCount.reset();
            _blinkTimer.stop();
        } else {
            _blinkCount = _blinkCount.value_or(0) + 1;
        }
        notifyListeners();
    });
}

ChatRoomViewMdl::~ChatRoomViewMdl()
{
    _saveChatMessageSubscription.cancel();
}

void ChatRoomViewMdl::dispose()
{
    // The subscription and the timer stop before the base disposal, so neither an incoming message
    // nor a tick reaches a disposed model.
    unregister();
    _blinkTimer.stop();
    BaseViewMdl::dispose();
}

// ---- rooms ---------------------------------------------------------------------------------------

void ChatRoomViewMdl::setSelectedVenue(std::optional<SessionVenue> venue)
{
    _selectedVenue = std::move(venue);
}

void ChatRoomViewMdl::setChatRooms(QList<SessionVenue> rooms)
{
    _chatRooms = std::move(rooms);
}

QString ChatRoomViewMdl::speakerReadyRoomName() const
{
    const auto &stavo = _services.stavo;
    if (!stavo || !stavo->appSetting || !stavo->appSetting->speakerReadyRoomName)
        return defaultSpeakerReadyRoom;
    return *stavo->appSetting->speakerReadyRoomName;
}

QString ChatRoomViewMdl::selfRoomName() const
{
    return _selectedVenue ? SessionProgramme::venueName(*_selectedVenue) : speakerReadyRoomName();
}

QStringList ChatRoomViewMdl::destinations() const
{
    // Precedence: a selected venue writes only to the speaker ready room; otherwise the open
    // conversation's partner; otherwise the broadcast selection, which may be empty.
    if (_selectedVenue)
        return {speakerReadyRoomName()};
    if (_chatWithRoom)
        return {*_chatWithRoom};
    return _selectedRooms;
}

QStringList ChatRoomViewMdl::chatRoomNames() const
{
    QStringList names;
    for (const auto &venue : _chatRooms)
        names << SessionProgramme::venueName(venue);
    return names;
}

QStringList ChatRoomViewMdl::socketRooms() const
{
    return _services.mainLink ? _services.mainLink->joinedRooms : QStringList();
}

int ChatRoomViewMdl::getChatRoomNumber(const QString &name) const
{
    return int(chatRoomNames().indexOf(name));
}

int ChatRoomViewMdl::_blinkSecond() const
{
    const auto &stavo = _services.stavo;
    // A configuration without the value blinks as long as one without settings: never for ever.
    if (!stavo || !stavo->appSetting || !stavo->appSetting->blinkSecond)
        return defaultBlinkSecond;
    return int(*stavo->appSetting->blinkSecond);
}

// ---- sending -------------------------------------------------------------------------------------

QDateTime ChatRoomViewMdl::_newCreated()
{
    // Two messages in one millisecond would share an id (room and time) and the second would
    // replace the first: each new message is at least a millisecond after the last.
    auto ms = QDateTime::currentMSecsSinceEpoch();
    // Example: with a last value of 999, three sends within millisecond 1000 get 1000, 1001 and
    // 1002.
    if (ms <= _lastCreated)
        ms = _lastCreated + 1;
    _lastCreated = ms;
    return QDateTime::fromMSecsSinceEpoch(ms);
}

QCoro::Task<> ChatRoomViewMdl::sendChat(QString content, std::optional<QDateTime> created)
{
    // Holding a shared pointer to itself keeps the model alive across every suspension of this
    // coroutine; the other coroutines below start the same way.
    auto self = selfAs<ChatRoomViewMdl>();
    Chat chat;
    chat.from = selfRoomName();
    chat.content = content;
    chat.destinations = destinations();
    chat.created = created ? *created : _newCreated();
    // The id is the sender room followed by the milliseconds: room "Hall1" at 5000 gives
    // "Hall15000".
    chat.id = *chat.from + QString::number(chat.created->toMSecsSinceEpoch());
    co_await _deliver(std::move(chat));
}

QCoro::Task<> ChatRoomViewMdl::resendChat(Chat chat)
{
    auto self = selfAs<ChatRoomViewMdl>();
    // Success and read are cleared so that the stored copy shows the message as pending again; the
    // id is kept, so the save replaces the failed message instead of adding another.
    chat.success.reset();
    chat.read.reset();
    co_await _deliver(std::move(chat));
}

QCoro::Task<> ChatRoomViewMdl::_deliver(Chat chat)
{
    auto self = selfAs<ChatRoomViewMdl>();
    const auto id = chat.id.value_or(QString());
    // Each delivery gets a new attempt number, filed under the message id. A resend started later
    // overwrites it, so the earlier attempt's cleanup and _settle find a different number and do
    // nothing.
    const auto attempt = ++_nextAttempt;
    _attempts.insert(id, attempt);
    ChatDelivery::inFlight().insert(id);
    std::vector<Chat> toStore{chat};
    const auto stored = co_await saveChatToDocstore(std::move(toStore));
    // A failed save, an empty result, or a stored message with no destinations all end here; the
    // id is released only if no later attempt has taken it.
    if (!stored || stored->empty() || stored->front().destinations.isEmpty()) {
        // Not stored, or addressed to nobody: nothing goes out.
        if (_attempts.value(id) == attempt) {
            _attempts.remove(id);
            ChatDelivery::inFlight().remove(id);
        }
        refresh();
        co_return;
    }
    refresh();
    const auto link = _services.mainLink;
    // Without a connected socket, the message settles at once as not delivered, which is what
    // makes the bubble show its resend button.
    if (!link || !link->socket || !link->socket->isConnected()) {
        co_await _settle(std::move(chat), false, attempt);
        co_return;
    }
    SocketNotificationPayload notification;
    notification.payload = Json::array({chat.toJson()});
    notification.socketEvent = chatEvent;
    std::weak_ptr<ChatRoomViewMdl> weak = self;
    // The callback holds only a weak pointer, so a pending acknowledgement does not keep the model
    // alive; it settles the attempt it captured, not whichever attempt is latest.
    ChatDelivery::Done done = [weak, chat, attempt](std::optional<SocketApiResponse> response) {
        const auto model = weak.lock();
        if (!model)
            return;
        if (response)
            qCInfo(lcChatRoom).noquote() << "acknowledgement:" << response->toString();
        else
            qCInfo(lcChatRoom).noquote() << "no acknowledgement for" << chat.id.value_or(QString());
        // No response, a failed one, or one whose payload does not list this id all count as not
        // delivered.
        const bool delivered = response && deliveredIds(*response).contains(chat.id.value_or(QString()));
        unawaited(model->_settle(chat, delivered, attempt), lcChatRoom);
    };
    bool sent = true;
    // A throw from ChatDelivery::send is logged, and the message then settles here as not
    // delivered, through the same attempt check.
    try {
        ChatDelivery::send(*link, std::move(notification), _services.deliveryTimeout, std::move(done));
    } catch (...) {
        qCWarning(lcChatRoom).noquote() << exceptionText(std::current_exception());
        sent = false;
    }
    if (!sent)
        co_await _settle(std::move(chat), false, attempt);
}

QCoro::Task<> ChatRoomViewMdl::_settle(Chat chat, bool delivered, quint64 attempt)
{
    auto self = selfAs<ChatRoomViewMdl>();
    const auto id = chat.id.value_or(QString());
    // A re-send has started since: its own settlement decides.
    if (_attempts.value(id) != attempt)
        co_return;
    _attempts.remove(id);
    ChatDelivery::inFlight().remove(id);
    chat.success = delivered;
    chat.read = QDateTime::currentDateTime();
    std::vector<Chat> toStore{chat};
    co_await saveChatToDocstore(std::move(toStore));
    // The operator may have started the next message meanwhile: that text stays.
    if (_chatInput == chat.content.value_or(QString()))
        _chatInput.clear();
    refresh();
}

QCoro::Task<std::optional<std::vector<Chat>>> ChatRoomViewMdl::saveChatToDocstore(std::vector<Chat> chats)
{
    auto self = selfAs<ChatRoomViewMdl>();
    if (chats.empty())
        co_return std::nullopt;
    const auto service = _services.chatService;
    std::vector<Chat> saved;
    try {
        saved = co_await service->saveAll(std::move(chats));
    } catch (...) {
        qCWarning(lcChatRoom).noquote() << "saveChatToDocstore:" << exceptionText(std::current_exception());
    }
    // A throw and an empty result are treated alike: the error message is set and callers get
    // nullopt, which _deliver reads as not stored.
    if (saved.empty()) {
        if (_services.setErrorMessage)
            _services.setErrorMessage(saveChatFail);
        co_return std::nullopt;
    }
    qCDebug(lcChatRoom) << "save chat success:" << int(saved.size());
    co_return saved;
}

// ---- reading -------------------------------------------------------------------------------------

void ChatRoomViewMdl::_sortNewestFirst(QList<Chat> &chats)
{
    const auto time = [](const Chat &chat) -> std::optional<QDateTime> { return chat.receiveTime ? chat.receiveTime : chat.created; };
    std::stable_sort(chats.begin(), chats.end(), [&time](const Chat &a, const Chat &b) {
        const auto ta = time(a);
        const auto tb = time(b);
        // Undated messages sort before dated ones; two undated messages compare equal, so
        // stable_sort keeps their store order. Example: [created 5, undated, created 9] becomes
        // [undated, 9, 5].
        if (!ta || !tb)
            return !ta && tb; // undated first: newer than every dated one
        return *ta > *tb;
    });
}

QCoro::Task<QList<Chat>> ChatRoomViewMdl::getChats()
{
    auto self = selfAs<ChatRoomViewMdl>();
    const auto service = _services.chatService;
    ChatQuery query;
    query.from = _chatWithRoom;
    query.to = selfRoomName();
    const auto found = co_await service->fetchAll(query);
    QList<Chat> chats(found.begin(), found.end());
    _sortNewestFirst(chats);
    // Only what is still unread is written: rewriting every message at each display would make
    // every display cost the whole conversation in writes.
    std::vector<Chat> unread;
    const auto now = QDateTime::currentDateTime();
    for (auto &chat : chats) {
        if (!chat.read) {
            chat.read = now;
            unread.push_back(chat);
        }
    }
    if (!unread.empty())
        co_await saveChatToDocstore(std::move(unread));
    co_return chats;
}

QCoro::Task<QList<Chat>> ChatRoomViewMdl::getUnreadChats(std::optional<QString> chatWithRoom)
{
    auto self = selfAs<ChatRoomViewMdl>();
    const auto service = _services.chatService;
    const auto found = co_await service->fetchAll(unreadQuery(chatWithRoom, selfRoomName()));
    QList<Chat> chats(found.begin(), found.end());
    _sortNewestFirst(chats);
    co_return chats;
}

QCoro::Task<int> ChatRoomViewMdl::getUnreadChatCount(QString room)
{
    auto self = selfAs<ChatRoomViewMdl>();
    const auto service = _services.chatService;
    co_return co_await service->count(unreadQuery(room, selfRoomName()));
}

QCoro::Task<int> ChatRoomViewMdl::getUnreadChatNotFromSRRCount(std::optional<QString> from)
{
    auto self = selfAs<ChatRoomViewMdl>();
    const auto service = _services.chatService;
    ChatQuery query = unreadQuery(from, speakerReadyRoomName());
    query.crossQuery = false;
    co_return co_await service->count(query);
}

QCoro::Task<> ChatRoomViewMdl::setChatsReaded(QString room)
{
    auto self = selfAs<ChatRoomViewMdl>();
    // With nothing unread the list is empty, and the save below returns at once without touching
    // the store; a failing fetch throws out of here to the caller.
    auto chats = co_await getUnreadChats(room);
    const auto now = QDateTime::currentDateTime();
    for (auto &chat : chats)
        chat.read = now;
    std::vector<Chat> toStore(chats.begin(), chats.end());
    co_await saveChatToDocstore(std::move(toStore));
}

// ---- pages ---------------------------------------------------------------------------------------

QCoro::Task<> ChatRoomViewMdl::toChatRoomPage(QString room)
{
    auto self = selfAs<ChatRoomViewMdl>();
    _chatWithRoom = room;
    // A store that cannot be read is shown in the message box; the conversation opens all the
    // same, and the choice that opened it (a venue, a room) stays whole.
    try {
        co_await setChatsReaded(room);
    } catch (...) {
        const auto text = exceptionText(std::current_exception());
        qCWarning(lcChatRoom).noquote() << "toChatRoomPage:" << text;
        if (_services.setErrorMessage)
            _services.setErrorMessage(text);
    }
    _chatRoomPage = ChatRoomPage::chatRoom;
    refresh();
}

void ChatRoomViewMdl::toNewMessagePage()
{
    _chatWithRoom.reset();
    _chatRoomPage = ChatRoomPage::unreadMessageList;
    refresh();
}

void ChatRoomViewMdl::toBroadcastChatPage()
{
    _chatWithRoom.reset();
    // Each time the page opens every room is ticked; rebuilding the page keeps the choice.
    if (_chatRoomPage != ChatRoomPage::selectChatRoom)
        selectAllRooms();
    _chatRoomPage = ChatRoomPage::selectChatRoom;
    refresh();
}

// ---- broadcast selection -------------------------------------------------------------------------

void ChatRoomViewMdl::updateSelectedChatRoomList(const QStringList &names)
{
    // Each name toggles: selected [A] with names [A, B] becomes [B]; a name given twice toggles
    // twice.
    for (const auto &name : names) {
        if (_selectedRooms.contains(name))
            _selectedRooms.removeOne(name);
        else
            _selectedRooms << name;
    }
}

void ChatRoomViewMdl::selectAllRooms()
{
    _selectedRooms.clear();
    updateSelectedChatRoomList(chatRoomNames());
}

void ChatRoomViewMdl::clearSelectRooms()
{
    // Toggling every selected name empties the list; a copy is passed because the loop changes
    // _selectedRooms while it walks the names.
    updateSelectedChatRoomList(QStringList(_selectedRooms));
}

void ChatRoomViewMdl::reverseSelectRooms()
{
    // Every room toggles: selected [A] among rooms [A, B, C] becomes [B, C].
    updateSelectedChatRoomList(chatRoomNames());
}

// ---- incoming ------------------------------------------------------------------------------------

void ChatRoomViewMdl::registerSaveChatMessageListener()
{
    _saveChatMessageSubscription.cancel();
    if (!_services.eventBus)
        return;
    std::weak_ptr<ChatRoomViewMdl> weak = selfAs<ChatRoomViewMdl>();
    // The weak capture keeps the bus from holding the model alive; once the model is gone, events
    // are dropped.
    _saveChatMessageSubscription = _services.eventBus->on<SaveChatMessage>([weak](const SaveChatMessage &message) {
        if (const auto model = weak.lock())
            unawaited(model->processSaveChatMessage(message), lcChatRoom);
    });
}

void ChatRoomViewMdl::unregister()
{
    _saveChatMessageSubscription.cancel();
}

QCoro::Task<> ChatRoomViewMdl::processSaveChatMessage(SaveChatMessage message)
{
    auto self = selfAs<ChatRoomViewMdl>();
    if (message.error)
        co_return;
    // Incoming messages are marked read only while a conversation page is open or a venue is
    // selected; otherwise only the refresh below runs.
    if (_chatRoomPage == ChatRoomPage::chatRoom || _selectedVenue) {
        const auto me = selfRoomName();
        const auto other = _chatWithRoom.value_or(QString());
        for (auto chat : message.chats) {
            const bool fromOther = chat.from == other && chat.destinations.contains(me);
            // Each message that passes the newMessage test, or that the partner sent to this room,
            // is stored as read one at a time; only the partner's messages start the blink.
            if (chat.newMessage(me, other) || fromOther) {
                chat.read = QDateTime::currentDateTime();
                std::vector<Chat> toStore{chat};
                co_await saveChatToDocstore(std::move(toStore));
            }
            if (fromOther)
                _startBlink();
        }
    }
    refresh();
}

void ChatRoomViewMdl::_startBlink()
{
    _blinkCount = 0;
    _blinkTimer.start();
}

// ---- what the screens show -----------------------------------------------------------------------

void ChatRoomViewMdl::watch(bool watching)
{
    // The count never drops below zero, so an extra watch(false) is absorbed; only starting to
    // watch rereads the store.
    _watchers = std::max(0, _watchers + (watching ? 1 : -1));
    if (watching)
        refresh();
}

void ChatRoomViewMdl::refresh()
{
    if (isDisposed())
        return;
    // With no view watching, nothing is read from the store; listeners are only told to redraw.
    if (_watchers == 0) {
        notifyListeners();
        return;
    }
    // A refresh during a reload sets _reloadAgain, so however many arrive, exactly one more pass
    // runs after the current one.
    if (_reloading)
        _reloadAgain = true;
    else
        unawaited(_reload(), lcChatRoom);
    // A conversation opened anew shows the spinner now, not the page read before, until it is read.
    if (isConversationLoading())
        notifyListeners();
}

QString ChatRoomViewMdl::_openPage() const
{
    const auto kind = _conversationOpen() ? ChatRoomPage::chatRoom : _chatRoomPage;
    // Joins the kind number, own room and partner with '|', so a change in any of the three marks
    // the snapshot as read for another page.
    return QString::number(int(kind)) + QLatin1Char('|') + selfRoomName() + QLatin1Char('|') + _chatWithRoom.value_or(QString());
}

bool ChatRoomViewMdl::isConversationLoading() const
{
    return _reloading && _conversationOpen() && _shown.readFor != _openPage();
}

QCoro::Task<> ChatRoomViewMdl::_reload()
{
    auto self = selfAs<ChatRoomViewMdl>();
    _reloading = true;
    do {
        _reloadAgain = false;
        Shown shown;
        // A failed reading counts too: the page then shows what it has instead of waiting for ever.
        shown.readFor = _openPage();
        try {
            const bool conversation = _conversationOpen();
            if (conversation)
                shown.conversation = co_await getChats();
            shown.unreadToSpeakerReadyRoom = co_await getUnreadChatNotFromSRRCount();
            if (!conversation && _chatRoomPage == ChatRoomPage::unreadMessageList) {
                shown.unread = co_await getUnreadChats();
                for (const auto &chat : std::as_const(shown.unread)) {
                    const auto sender = chat.from.value_or(QString());
                    // Each sender is counted once, however many of the unread messages are theirs.
                    if (!shown.unreadWith.contains(sender))
                        shown.unreadWith.insert(sender, co_await getUnreadChatCount(sender));
                }
            }
            if (!conversation && _chatRoomPage == ChatRoomPage::selectChatRoom) {
                for (const auto &name : chatRoomNames())
                    if (!shown.unreadFrom.contains(name))
                        shown.unreadFrom.insert(name, co_await getUnreadChatNotFromSRRCount(name));
            }
            // loaded and version are set only when every read succeeded; a failure leaves an empty
            // snapshot that still names the page it was read for.
            shown.loaded = true;
            shown.version = ++_shownVersion;
        } catch (...) {
            qCWarning(lcChatRoom).noquote() << "reading the chat store:" << exceptionText(std::current_exception());
        }
        _shown = std::move(shown);
    } while (_reloadAgain && !isDisposed());
    _reloading = false;
    notifyListeners();
}

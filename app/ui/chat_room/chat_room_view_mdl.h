#pragma once

#include "base_and_locator/base_view_mdl.h"
#include "core/models/chat.h"
#include "core/models/session_values.h"
#include "nv_event_bus/event_bus.h"
#include "nv_repo/repo.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SocketHelper;
struct SaveChatMessage;
struct Stavo;

// The room chat of the session room: the messages between this client's room and the others, kept
// in the "chat" store with their delivery mark, read time and receive time.
//
// A client with a venue selected is that venue's room and writes to the Speaker Ready Room; without
// one it is the Speaker Ready Room and writes to one room or broadcasts to the selected ones.
//
// Delivery: a message is stored first, then sent. It is delivered (success true) only when the
// server's acknowledgement lists it; an acknowledgement that does not, one with an error, none
// within ten seconds, or the connection it went out on going away marks it not delivered
// (success false), which offers the re-send. Nothing stays pending.
//
// The screens render `shown()`: what the open page needs, read from the store after each change
// while a screen watches (`watch`). Reads run one at a time; changes during a read read again.
class ChatRoomViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    static inline const QString defaultSpeakerReadyRoom = QStringLiteral("Speaker Ready Room");
    static inline const QString chatEvent = QStringLiteral("com.norvake.stavoApp:chat");
    static inline const QString saveChatFail = QStringLiteral("Save Chat Fail");
    static constexpr int defaultBlinkSecond = 5;

    struct Services {
        std::shared_ptr<Repo<Chat, ChatQuery>> chatService;
        std::shared_ptr<SocketHelper> mainLink;
        std::shared_ptr<EventBus> eventBus;
        std::shared_ptr<const Stavo> stavo;
        // The session room's message box.
        std::function<void(const QString &)> setErrorMessage;
        std::chrono::milliseconds deliveryTimeout{10000};
    };

    // What the open page shows, read from the store.
    struct Shown {
        QList<Chat> conversation;         // newest first
        QList<Chat> unread;               // unread to this room, newest first
        QHash<QString, int> unreadWith;   // unread of the conversation with each sender of `unread`
        int unreadToSpeakerReadyRoom = 0; // unread to the Speaker Ready Room, from anyone
        QHash<QString, int> unreadFrom;   // the same from each room
        bool loaded = false;
        quint64 version = 0; // a new value for every read
        QString readFor;     // the page it was read for (`_openPage()`)
    };

    explicit ChatRoomViewMdl(Services services);
    ~ChatRoomViewMdl() override;

    void setErrorSink(std::function<void(const QString &)> sink) { _services.setErrorMessage = std::move(sink); }

    // From the session room: the venue selected (none: the Speaker Ready Room) and the venues of
    // every session, in the session room's order.
    void setSelectedVenue(std::optional<SessionVenue> venue);
    void setChatRooms(QList<SessionVenue> rooms);
    const std::optional<SessionVenue> &selectedVenue() const { return _selectedVenue; }

    QString speakerReadyRoomName() const;
    QString selfRoomName() const;
    QStringList destinations() const;
    const QList<SessionVenue> &chatRooms() const { return _chatRooms; }
    QStringList chatRoomNames() const;
    QStringList socketRooms() const;

    // Stores a new message, then sends it. A broadcast without a selected room is only stored.
    QCoro::Task<> sendChat(QString content, std::optional<QDateTime> created = std::nullopt);
    // Sends a message that was not delivered again, to its own rooms and under its own id.
    QCoro::Task<> resendChat(Chat chat);
    QCoro::Task<std::optional<std::vector<Chat>>> saveChatToDocstore(std::vector<Chat> chats);

    QCoro::Task<QList<Chat>> getChats();
    QCoro::Task<QList<Chat>> getUnreadChats(std::optional<QString> chatWithRoom = std::nullopt);
    QCoro::Task<int> getUnreadChatCount(QString room);
    QCoro::Task<int> getUnreadChatNotFromSRRCount(std::optional<QString> from = std::nullopt);
    QCoro::Task<> setChatsReaded(QString room);
    int getChatRoomNumber(const QString &name) const;

    QCoro::Task<> toChatRoomPage(QString room);
    void toNewMessagePage();
    void toBroadcastChatPage();

    void selectAllRooms();
    void clearSelectRooms();
    void reverseSelectRooms();
    void updateSelectedChatRoomList(const QStringList &names);
    bool roomIsSelected(const QString &name) const { return _selectedRooms.contains(name); }

    void registerSaveChatMessageListener();
    QCoro::Task<> processSaveChatMessage(SaveChatMessage message);
    void unregister();

    const QString &chatInput() const { return _chatInput; }
    void setChatInput(const QString &text) { _chatInput = text; }
    const std::optional<QString> &chatWithRoom() const { return _chatWithRoom; }
    void setChatWithRoom(std::optional<QString> room) { _chatWithRoom = std::move(room); }
    ChatRoomPage chatRoomPage() const { return _chatRoomPage; }
    void setChatRoomPage(ChatRoomPage page) { _chatRoomPage = page; }
    const QStringList &selectedRooms() const { return _selectedRooms; }
    std::optional<int> blinkCount() const { return _blinkCount; }
    bool isBlinking() const { return _blinkTimer.isActive(); }

    // A screen shows the chat while it watches; each change then reads `shown()` anew.
    void watch(bool watching);
    const Shown &shown() const { return _shown; }
    // Whether the open page is a conversation that is being read: until the reading ends,
    // `shown()` holds another page's reading (or none).
    bool isConversationLoading() const;
    // Reads what the open page shows again (when a screen watches), then notifies.
    void refresh();

    void dispose() override;

private:
    QCoro::Task<> _deliver(Chat chat);
    QCoro::Task<> _settle(Chat chat, bool delivered, quint64 attempt);
    QCoro::Task<> _reload();
    // The page open now, for `Shown::readFor`: its kind, this room and the other room.
    QString _openPage() const;
    bool _conversationOpen() const { return _selectedVenue || _chatRoomPage == ChatRoomPage::chatRoom; }
    void _startBlink();
    int _blinkSecond() const;
    static void _sortNewestFirst(QList<Chat> &chats);
    QDateTime _newCreated();

    Services _services;
    std::optional<SessionVenue> _selectedVenue;
    QList<SessionVenue> _chatRooms;
    QString _chatInput;
    std::optional<QString> _chatWithRoom;
    ChatRoomPage _chatRoomPage = ChatRoomPage::unreadMessageList;
    QStringList _selectedRooms;
    QTimer _blinkTimer;
    std::optional<int> _blinkCount;
    EventBus::Subscription _saveChatMessageSubscription;
    Shown _shown;
    quint64 _shownVersion = 0;
    int _watchers = 0;
    bool _reloading = false;
    bool _reloadAgain = false;
    qint64 _lastCreated = 0;
    // The send attempt of each message id in flight: a late settlement of an earlier attempt of
    // a re-sent message changes nothing.
    QHash<QString, quint64> _attempts;
    quint64 _nextAttempt = 0;
};

#pragma once

// A chat client beside the program's registry, for the tests and the benchmark that need more than
// one room in a process: its own main link (and device UUID), its own "chat" store in a folder of
// its own, its own event bus and ChatHelper, and a chat model over them.

#include "core/models/save_chat_message.h"
#include "core/models/stavo.h"
#include "core/utilities/chat_helper.h"
#include "nv_docstore_client/docstore_client.h"
#include "nv_event_bus/event_bus.h"
#include "nv_socket_api/socket_helper.h"
#include "support/server_link.h"
#include "support/run_task.h"
#include "ui/chat_room/chat_room_view_mdl.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>

inline SessionVenue venueOf(const QString &name)
{
    return SessionVenue{name.isEmpty() ? std::nullopt : std::optional<QString>(QStringLiteral("v-") + name),
                        name.isEmpty() ? std::nullopt : std::optional<QString>(name)};
}

// Runs the event loop until `done` holds or `timeoutMs` has passed; whether it holds. Sleeps
// between events as runTask does, so that the servers under test keep their core.
template<typename F>
bool waitUntil(F done, int timeoutMs = 10000)
{
    QTimer wake;
    wake.start(10);
    QDeadlineTimer deadline(timeoutMs);
    auto *dispatcher = QThread::currentThread()->eventDispatcher();
    while (!done() && !deadline.hasExpired())
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

struct ChatClient {
    using Store = DocstoreClient<Chat, ChatQuery>;

    QTemporaryDir folder;
    QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
    std::shared_ptr<SocketHelper> link;
    std::shared_ptr<Store> store;
    std::shared_ptr<ChatHelper> helper;
    std::shared_ptr<ChatRoomViewMdl> model;
    // How often each message id was announced as received.
    QHash<QString, int> arrivals;
    EventBus::Subscription counting;

    // `venue` none: the Speaker Ready Room. Without `server` the client has no link.
    ChatClient(std::optional<ServerLink> server, std::optional<SessionVenue> venue, QList<SessionVenue> rooms,
               std::shared_ptr<const Stavo> stavo = {}, std::chrono::milliseconds deliveryTimeout = std::chrono::seconds(10))
    {
        const auto device = uuid;
        link = std::make_shared<SocketHelper>([device] { return std::optional<QString>(device); });
        store = std::make_shared<Store>(folder.path(), QStringLiteral("chat.db"), &Chat::fromJsonNew);
        helper = std::make_shared<ChatHelper>(bus, store, [device] { return std::optional<QString>(device); });
        model = std::make_shared<ChatRoomViewMdl>(ChatRoomViewMdl::Services{
            .chatService = store, .mainLink = link, .eventBus = bus, .stavo = std::move(stavo), .setErrorMessage = {},
            .deliveryTimeout = deliveryTimeout});
        model->setChatRooms(std::move(rooms));
        model->setSelectedVenue(std::move(venue));
        model->registerSaveChatMessageListener();
        counting = bus->on<SaveChatMessage>([this](const SaveChatMessage &message) {
            for (const auto &chat : message.chats)
                ++arrivals[chat.id.value_or(QString())];
        });
        if (!server)
            return;
        link->tokenSource = server->tokenSource;
        // The server forgets the rooms with the connection: the room is joined on every connection.
        SocketHelper::InitOptions options;
        options.onConnect = [this](const Json &) {
            link->joinedRooms.clear();
            link->roomJoin({model->selfRoomName()});
        };
        runTask(link->initSocket(QStringLiteral("chatClient"), QStringLiteral("com.norvake.stavoApp"), server->address, std::move(options)));
        const auto received = helper;
        link->on(QStringLiteral("chat"), [received](const Json &value) { received->processChat(value); });
    }
    ~ChatClient()
    {
        counting.cancel();
        model->dispose();
        if (link->socket)
            link->dispose();
    }

    bool joined() const { return !link->joinedRooms.isEmpty(); }
    std::optional<Chat> stored(const QString &id) const
    {
        const auto value = store->getDB().get(store->databaseName(), docstore::Key(id));
        return value ? std::optional<Chat>(Chat::fromJsonNew(*value)) : std::nullopt;
    }
    QList<Chat> all() const
    {
        QList<Chat> chats;
        for (const auto &[key, value] : store->getDB().find(store->databaseName()))
            chats << Chat::fromJsonNew(value);
        return chats;
    }
    // Own messages, by how their delivery ended: true, false, or none (pending).
    int own(std::optional<bool> success) const
    {
        int count = 0;
        for (const auto &chat : all())
            count += !chat.receiveTime && chat.success == success ? 1 : 0;
        return count;
    }
    // The newest own message.
    std::optional<Chat> lastSent() const
    {
        std::optional<Chat> last;
        for (const auto &chat : all())
            if (!chat.receiveTime && (!last || chat.created > last->created))
                last = chat;
        return last;
    }
};

// Room chat against the development servers' real socket.io server: halls and the Speaker Ready
// Room as separate clients (own link, device UUID, store folder), the delivery marks the
// acknowledgements give, the fault switches of the server, a restart in the middle of a burst, and
// the session room joining its room again after the top bar creates the main link anew.

#include "chat_client.h"
#include "core/utilities/chat_delivery.h"
#include "nv_async/unawaited.h"
#include "session_room_fixture.h"

#include <QTest>

// The category under which the burst test's sends, started without being awaited, are passed to
// unawaited.
Q_LOGGING_CATEGORY(lcTestChat, "tst_chat")

namespace {

using namespace std::chrono_literals;

// The ready room's name when no setting names it, as the "no settings" and "name absent" rows of
// roomNames show.
const QString srr = QStringLiteral("Speaker Ready Room");

// venueOf turns each name into a venue with id "v-" plus the name; an empty name gives a venue
// with neither id nor name.
QList<SessionVenue> halls(const QStringList &names)
{
    QList<SessionVenue> venues;
    for (const auto &name : names)
        venues << venueOf(name);
    return venues;
}

// The room list every client is given; no test makes a client for Hall F, so a message to it
// reaches no one.
const QList<SessionVenue> sixHalls = halls({QStringLiteral("Hall A"), QStringLiteral("Hall B"), QStringLiteral("Hall C"), QStringLiteral("Hall D"),
                                            QStringLiteral("Hall E"), QStringLiteral("Hall F")});

// The shape the chat handler reads: "sources", a list of device UUIDs checked against the
// receiver's own, and "payload", a list of messages.
Json chatEvent(const QStringList &sources, const Json &payload)
{
    Json list = Json::array();
    for (const auto &source : sources)
        list.push_back(source.toStdString());
    return Json{{"sources", list}, {"payload", payload}};
}

// With a null id the key is left out and the receiver builds the id from sender and creation time:
// "Hall A" and 1767225600123 give "Hall A1767225600123".
Json message(const char *id, const char *from, const char *to, qint64 created = 1767225600000)
{
    Json json{{"from", from}, {"content", "hello"}, {"destinations", Json::array({to})}, {"created", created}};
    if (id)
        json["id"] = id;
    return json;
}

// Three cases: outer nullopt leaves appSetting unset, an inner nullopt sets appSetting without a
// ready room name, and a value sets that name.
std::shared_ptr<Stavo> stavoWith(std::optional<std::optional<QString>> speakerReadyRoomName)
{
    auto stavo = std::make_shared<Stavo>();
    if (speakerReadyRoomName) {
        stavo->appSetting = AppSetting();
        stavo->appSetting->speakerReadyRoomName = *speakerReadyRoomName;
    }
    return stavo;
}

} // namespace

class TestChat : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;

    ServerLink mainSocket() const { return _servers->link("mainSocket"); }

    // Every client shares sixHalls and the test servers' main socket; one that has not joined
    // within waitUntil's default 10 s only logs a warning, so the test goes on and fails on its
    // own checks.
    std::unique_ptr<ChatClient> client(std::optional<QString> hall, std::chrono::milliseconds timeout = 10s)
    {
        // A hall of nullopt makes the client the Speaker Ready Room.
        auto made = std::make_unique<ChatClient>(mainSocket(), hall ? std::optional<SessionVenue>(venueOf(*hall)) : std::nullopt, sixHalls,
                                                 nullptr, timeout);
        if (!waitUntil([&] { return made->joined(); }))
            qWarning() << "client did not join its room";
        return made;
    }

private Q_SLOTS:
    void initTestCase()
    {
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
    }
    void cleanupTestCase() { _servers.reset(); }
    // cleanup runs after every test function: fault switches one case turned on in the server are
    // cleared before the next case starts.
    void cleanup() { _servers->admin("chat/clear-faults"); }

    // ---- receiving, without a server ---------------------------------------------------------

    void processChatStoresWhatOthersSent_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QStringList>("storedIds");
        // announced: whether a SaveChatMessage was posted on the bus; error: whether that message
        // carries an error.
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("error");
        // The client's own device UUID is "me"; "own1" is already stored as an own message.
        QTest::newRow("from another device") << QByteArray::fromStdString(chatEvent({QStringLiteral("other")}, Json::array({message("m1", "Hall A", "Speaker Ready Room")})).dump())
                                             << QStringList{QStringLiteral("m1")} << true << false;
        // The receiver's UUID "me" is among the sources, so the event is its own echo: nothing
        // stored or announced.
        QTest::newRow("own echo") << QByteArray::fromStdString(chatEvent({QStringLiteral("x"), QStringLiteral("me")}, Json::array({message("m1", "Hall A", "Speaker Ready Room")})).dump())
                                  << QStringList() << false << false;
        // Without a sources list nothing is stored and nothing announced.
        QTest::newRow("no sources") << QByteArray::fromStdString(Json{{"payload", Json::array({message("m1", "Hall A", "Speaker Ready Room")})}}.dump()) << QStringList()
                                    << false << false;
        // A malformed payload is announced with an error and stores nothing; the next row is the
        // same for a message that is not an object.
        QTest::newRow("payload not a list") << QByteArray::fromStdString(chatEvent({QStringLiteral("other")}, Json{{"id", "m1"}}).dump()) << QStringList() << true << true;
        QTest::newRow("message not an object") << QByteArray::fromStdString(chatEvent({QStringLiteral("other")}, Json::array({"text"})).dump()) << QStringList() << true
                                               << true;
        // A received message whose id matches a stored own message is skipped, while the one after
        // it is still stored.
        QTest::newRow("id of an own message") << QByteArray::fromStdString(chatEvent({QStringLiteral("other")}, Json::array({message("own1", "Hall A", "Speaker Ready Room"),
                                                                                                              message("m2", "Hall A", "Speaker Ready Room")})).dump())
                                              << QStringList{QStringLiteral("m2")} << true << false;
        QTest::newRow("without id") << QByteArray::fromStdString(chatEvent({QStringLiteral("other")}, Json::array({message(nullptr, "Hall A", "Speaker Ready Room", 1767225600123)})).dump())
                                    << QStringList{QStringLiteral("Hall A1767225600123")} << true << false;
    }
    void processChatStoresWhatOthersSent()
    {
        QFETCH(QByteArray, event);
        QFETCH(QStringList, storedIds);
        QFETCH(bool, announced);
        QFETCH(bool, error);
        // No server, so the client has no connection; processing is driven through the helper set
        // on the next line.
        ChatClient me(std::nullopt, std::nullopt, sixHalls);
        // A helper whose device UUID is "me", on the client's bus and store; the test calls this
        // helper directly.
        me.helper = std::make_shared<ChatHelper>(me.bus, me.store, [] { return std::optional<QString>(QStringLiteral("me")); });
        // own1 is saved before processing, with success set, to show that an incoming message with
        // its id leaves it as it was.
        Chat own = Chat::fromJsonNew(message("own1", "Speaker Ready Room", "Hall A"));
        own.success = true;
        runTask(me.store->saveAll({own}));
        std::optional<SaveChatMessage> posted;
        auto subscription = me.bus->on<SaveChatMessage>([&](const SaveChatMessage &m) { posted = m; });
        // Stored messages must get a receive time no earlier than this, less 1 ms.
        const auto before = QDateTime::currentDateTime();
        runTask(me.helper->processChatAsync(Json::parse(event.toStdString())));
        // Runs pending events once before posted is checked.
        QCoreApplication::processEvents();
        QCOMPARE(posted.has_value(), announced);
        if (posted)
            QCOMPARE(posted->error.has_value(), error);
        QStringList ids;
        for (const auto &chat : me.all()) {
            // The own message is checked apart and left out of ids, so storedIds lists only what
            // processing added.
            if (chat.id == QStringLiteral("own1")) {
                QCOMPARE(chat.success, std::optional<bool>(true)); // untouched
                QVERIFY(!chat.receiveTime);
                continue;
            }
            ids << *chat.id;
            QVERIFY(chat.receiveTime && *chat.receiveTime >= before.addMSecs(-1));
        }
        // Compared as a list, in the order the store returns the messages.
        QCOMPARE(ids, storedIds);
        subscription.cancel();
    }

    // ---- names, destinations and the broadcast selection ---------------------------------------

    void roomNames_data()
    {
        QTest::addColumn<bool>("withSetting");
        QTest::addColumn<QString>("setName"); // "-": not set
        QTest::addColumn<QString>("venue");   // "-": no venue selected
        QTest::addColumn<QString>("self");
        QTest::addColumn<QStringList>("destinations");
        QTest::newRow("no settings") << false << QStringLiteral("-") << QStringLiteral("-") << srr << QStringList();
        QTest::newRow("name set") << true << QStringLiteral("SRR") << QStringLiteral("-") << QStringLiteral("SRR") << QStringList();
        // An empty name in the setting is used as the name; it does not fall back to the default.
        QTest::newRow("empty name kept") << true << QStringLiteral("") << QStringLiteral("-") << QStringLiteral("") << QStringList();
        QTest::newRow("name absent") << true << QStringLiteral("-") << QStringLiteral("-") << srr << QStringList();
        // A hall names itself after its venue and writes to the ready room under the set name.
        QTest::newRow("hall writes to the ready room") << true << QStringLiteral("SRR") << QStringLiteral("Hall B") << QStringLiteral("Hall B") << QStringList{QStringLiteral("SRR")};
        // A venue with no name: the hall calls itself "Unknown Venue" and, with no setting, writes
        // to the default ready room name.
        QTest::newRow("hall without a name") << false << QStringLiteral("-") << QStringLiteral("") << QStringLiteral("Unknown Venue") << QStringList{srr};
    }
    void roomNames()
    {
        QFETCH(bool, withSetting);
        QFETCH(QString, setName);
        QFETCH(QString, venue);
        QFETCH(QString, self);
        QFETCH(QStringList, destinations);
        std::optional<std::optional<QString>> setting;
        // Maps the row to stavoWith's three cases: no setting, a setting without a name ("-"), or
        // a setting with the name.
        if (withSetting)
            setting = setName == QLatin1String("-") ? std::nullopt : std::optional<QString>(setName);
        // The venue comes from venueOf, so its id is "v-" plus the name; an empty venue row gives
        // a venue with neither.
        ChatClient client(std::nullopt, venue == QLatin1String("-") ? std::nullopt : std::optional<SessionVenue>(venueOf(venue)), sixHalls,
                          stavoWith(setting));
        QCOMPARE(client.model->selfRoomName(), self);
        QCOMPARE(client.model->destinations(), destinations);
    }

    void broadcastSelection()
    {
        ChatClient named(std::nullopt, std::nullopt, halls({QStringLiteral("Hall A"), QStringLiteral("Hall B"), QStringLiteral("Hall C")}));
        auto &model = *named.model;
        // Entering the broadcast page selects every room.
        model.toBroadcastChatPage();
        QCOMPARE(model.selectedRooms(), (QStringList{QStringLiteral("Hall A"), QStringLiteral("Hall B"), QStringLiteral("Hall C")}));
        QCOMPARE(model.destinations(), model.selectedRooms());
        // updateSelectedChatRoomList toggles each listed name: with A, B and C selected, B is
        // removed, and reversing the selection then leaves only B.
        model.updateSelectedChatRoomList({QStringLiteral("Hall B")});
        model.reverseSelectRooms();
        QCOMPARE(model.selectedRooms(), QStringList{QStringLiteral("Hall B")});
        model.clearSelectRooms();
        QVERIFY(model.selectedRooms().isEmpty());
        // The room's index in the list the client was given, -1 when it is not in it.
        QCOMPARE(model.getChatRoomNumber(QStringLiteral("Hall C")), 2);
        QCOMPARE(model.getChatRoomNumber(QStringLiteral("Hall Z")), -1);

        // Two venues without names are one name twice: selecting all toggles it twice.
        ChatClient unnamed(std::nullopt, std::nullopt, halls({QString(), QStringLiteral("Hall A"), QString()}));
        unnamed.model->selectAllRooms();
        QCOMPARE(unnamed.model->selectedRooms(), QStringList{QStringLiteral("Hall A")});
    }

    // ---- storing and sending without a server --------------------------------------------------

    void withoutLinkMessagesAreNotDeliveredAndIdsStayUnique()
    {
        ChatClient hall(std::nullopt, venueOf(QStringLiteral("Hall A")), sixHalls);
        // Five sends in a row still give five records, so ids built from sender name and creation
        // milliseconds did not collide here.
        for (int i = 0; i < 5; ++i)
            runTask(hall.model->sendChat(QStringLiteral("m%1").arg(i)));
        const auto all = hall.all();
        QCOMPARE(all.size(), 5);
        for (const auto &chat : all) {
            // Without a link every message is marked undelivered at once and read, so none stays
            // pending.
            QCOMPARE(chat.success, std::optional<bool>(false));
            QVERIFY(chat.read);
            // The id is the sender's name followed by the creation time in milliseconds.
            QCOMPARE(chat.id, *chat.from + QString::number(chat.created->toMSecsSinceEpoch()));
        }
        // A broadcast to no room is only stored; nothing is sent, nothing marked.
        ChatClient readyRoom(std::nullopt, std::nullopt, sixHalls);
        readyRoom.model->toBroadcastChatPage();
        // With nothing selected and empty text, the message has no destination at all.
        readyRoom.model->clearSelectRooms();
        runTask(readyRoom.model->sendChat(QString()));
        // One own message without a delivery mark: nothing was sent, so nothing settled it.
        QCOMPARE(readyRoom.own(std::nullopt), 1);
    }

    void aStoreThatCannotBeWrittenStopsTheMessage()
    {
        ChatClient hall(std::nullopt, venueOf(QStringLiteral("Hall A")), sixHalls);
        // The store's folder is a file: nothing can be written there.
        QFile blocker(hall.folder.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A store whose folder path is the file just made, so opening its database fails on the
        // first save.
        auto broken = std::make_shared<ChatClient::Store>(blocker.fileName(), QStringLiteral("chat.db"), &Chat::fromJsonNew);
        QStringList errors;
        // A second model sharing the hall's link and bus, with an error sink recording what the
        // user would be shown.
        auto shared = std::make_shared<ChatRoomViewMdl>(ChatRoomViewMdl::Services{
            .chatService = broken, .mainLink = hall.link, .eventBus = hall.bus, .stavo = {},
            .setErrorMessage = [&errors](const QString &text) { errors << text; }});
        shared->setSelectedVenue(venueOf(QStringLiteral("Hall A")));
        shared->setChatInput(QStringLiteral("kept"));
        runTask(shared->sendChat(QStringLiteral("kept")));
        QCOMPARE(errors, QStringList{QStringLiteral("Save Chat Fail")});
        // The failed save leaves the typed text in place.
        QCOMPARE(shared->chatInput(), QStringLiteral("kept"));
        // No delivery was started, so nothing is tracked in flight.
        QVERIFY(ChatDelivery::inFlight().isEmpty());
    }

    void aRestartKeepsMarksAndSettlesWhatWasPending()
    {
        // The block closes this first store before a second is opened on the same folder, as on a
        // program restart.
        QTemporaryDir folder;
        {
            ChatClient::Store store(folder.path(), QStringLiteral("chat.db"), &Chat::fromJsonNew);
            Chat delivered = Chat::fromJsonNew(message("d1", "Hall A", "Speaker Ready Room"));
            // d1 is own, delivered and read; p1 is own with no delivery mark; r1 is received,
            // shown by its receive time.
            delivered.success = true;
            delivered.read = QDateTime::currentDateTime();
            Chat pending = Chat::fromJsonNew(message("p1", "Hall A", "Speaker Ready Room", 1767225600999));
            Chat received = Chat::fromJsonNew(message("r1", "Speaker Ready Room", "Hall A"));
            received.receiveTime = QDateTime::currentDateTime();
            runTask(store.saveAll({delivered, pending, received}));
        }
        auto store = std::make_shared<ChatClient::Store>(folder.path(), QStringLiteral("chat.db"), &Chat::fromJsonNew);
        // A helper with no device UUID source: settling works on the store alone.
        ChatHelper helper(std::make_shared<EventBus>(), store, {});
        // Only p1 is pending, so exactly one message is settled.
        QCOMPARE(runTask(helper.settleStalePending()), 1);
        const auto read = [&](const char *id) { return Chat::fromJsonNew(*store->getDB().get(QStringLiteral("chat"), docstore::Key(QString::fromLatin1(id)))); };
        QCOMPARE(read("d1").success, std::optional<bool>(true));
        // The pending message ends undelivered and read, as a failed send does.
        QCOMPARE(read("p1").success, std::optional<bool>(false));
        QVERIFY(read("p1").read);
        // A received message gets neither mark.
        QVERIFY(!read("r1").success && !read("r1").read);
    }

    // ---- two and more clients on the real server -----------------------------------------------

    void aMessageEachWay()
    {
        auto hall = client(QStringLiteral("Hall A"));
        auto readyRoom = client(std::nullopt);
        // The ready room opens its conversation with Hall A, so sendChat addresses Hall A.
        runTask(readyRoom->model->toChatRoomPage(QStringLiteral("Hall A")));
        runTask(readyRoom->model->sendChat(QStringLiteral("The speaker of 10:30 has a new version")), 15000);
        const auto sent = readyRoom->lastSent();
        QVERIFY(sent);
        // success stays empty until the acknowledgement comes back and is then set either way;
        // waiting for it puts the check after the acknowledgement.
        QVERIFY(waitUntil([&] { return readyRoom->stored(*sent->id)->success.has_value(); }));
        QCOMPARE(readyRoom->stored(*sent->id)->success, std::optional<bool>(true));
        QVERIFY(readyRoom->stored(*sent->id)->read);
        // The hall stores the message under the sender's id, with its receive time set.
        QVERIFY(waitUntil([&] { return hall->stored(*sent->id).has_value(); }));
        QCOMPARE(hall->stored(*sent->id)->content, sent->content);
        QVERIFY(hall->stored(*sent->id)->receiveTime);

        // The hall's conversation with the ready room is open: the message is read and blinks.
        runTask(hall->model->toChatRoomPage(srr));
        // Opening the conversation reads everything in it.
        QCOMPARE(runTask(hall->model->getUnreadChatCount(srr)), 0);
        runTask(readyRoom->model->sendChat(QStringLiteral("second")), 15000);
        const auto second = readyRoom->lastSent();
        QVERIFY(second);
        // With the conversation open, the new message makes the hall's model blink.
        QVERIFY(waitUntil([&] { return hall->model->blinkCount().has_value(); }));
        // Stored on arrival, marked read by the open conversation just after.
        QVERIFY(waitUntil([&] { const auto arrived = hall->stored(*second->id); return arrived && arrived->read; }));
        QCOMPARE(runTask(hall->model->getUnreadChatCount(srr)), 0);

        runTask(hall->model->sendChat(QStringLiteral("Thanks")), 15000);
        const auto reply = hall->lastSent();
        QVERIFY(waitUntil([&] { return hall->stored(*reply->id)->success == true; }));
        QVERIFY(waitUntil([&] { return readyRoom->stored(*reply->id).has_value(); }));
        // The hall's reply goes to the ready room only.
        QCOMPARE(readyRoom->stored(*reply->id)->destinations, QStringList{srr});
    }

    void aBroadcastReachesExactlyTheChosenRooms()
    {
        auto readyRoom = client(std::nullopt);
        std::vector<std::unique_ptr<ChatClient>> rooms;
        // Four halls join; only the first three are chosen below.
        for (const auto *name : {"Hall A", "Hall B", "Hall C", "Hall D"})
            rooms.push_back(client(QString::fromLatin1(name)));
        auto &model = *readyRoom->model;
        model.toBroadcastChatPage();
        // The broadcast page selects every room, so the selection is cleared before the three are
        // toggled on.
        model.clearSelectRooms();
        model.updateSelectedChatRoomList({QStringLiteral("Hall A"), QStringLiteral("Hall B"), QStringLiteral("Hall C")});
        runTask(model.sendChat(QStringLiteral("Session 4 starts 15 minutes late")), 15000);
        const auto sent = readyRoom->lastSent();
        QVERIFY(waitUntil([&] { return readyRoom->stored(*sent->id)->success.has_value(); }));
        QCOMPARE(readyRoom->stored(*sent->id)->success, std::optional<bool>(true));
        for (int i = 0; i < 3; ++i)
            QVERIFY2(waitUntil([&] { return rooms[i]->arrivals.value(*sent->id) == 1; }), qPrintable(rooms[i]->model->selfRoomName()));
        // Gives a stray delivery to Hall D time to arrive before its store is checked empty.
        QTest::qWait(300);
        QCOMPARE(rooms[3]->all().size(), 0);
    }

    void unreadCountsAndReading()
    {
        auto readyRoom = client(std::nullopt);
        auto hallB = client(QStringLiteral("Hall B"));
        auto hallC = client(QStringLiteral("Hall C"));
        // One after the other, each acknowledged: the ready room receives them in this order.
        for (int i = 0; i < 3; ++i) {
            runTask(hallB->model->sendChat(QStringLiteral("B%1").arg(i)), 15000);
            // Waiting for each acknowledgement before the next send keeps the three in order.
            QVERIFY(waitUntil([&] { return hallB->own(true) == i + 1; }));
        }
        // A few milliseconds apart, so C's creation time is later than B2's.
        QTest::qWait(5);
        runTask(hallC->model->sendChat(QStringLiteral("C")), 15000);
        // Three from Hall B and one from Hall C.
        QVERIFY(waitUntil([&] { return readyRoom->all().size() == 4; }));
        auto &model = *readyRoom->model;
        QCOMPARE(runTask(model.getUnreadChatCount(QStringLiteral("Hall B"))), 3);
        // Without a room, every unread message not from the ready room counts; with Hall C, only
        // its one.
        QCOMPARE(runTask(model.getUnreadChatNotFromSRRCount()), 4);
        QCOMPARE(runTask(model.getUnreadChatNotFromSRRCount(QStringLiteral("Hall C"))), 1);
        const auto unread = runTask(model.getUnreadChats());
        QCOMPARE(unread.size(), 4);
        QCOMPARE(unread.first().content, std::optional<QString>(QStringLiteral("C"))); // newest first
        runTask(model.toChatRoomPage(QStringLiteral("Hall B")));
        // Opening B's conversation reads its three; only C's stays unread.
        QCOMPARE(runTask(model.getUnreadChatCount(QStringLiteral("Hall B"))), 0);
        QCOMPARE(runTask(model.getUnreadChatNotFromSRRCount()), 1);
        // The conversation lists both directions, newest first.
        runTask(model.sendChat(QStringLiteral("to B")), 15000);
        const auto conversation = runTask(model.getChats());
        // The three from B and the one just sent to B.
        QCOMPARE(conversation.size(), 4);
        QCOMPARE(conversation.first().content, std::optional<QString>(QStringLiteral("to B")));
    }

    void undeliveredMessagesOfferTheResend_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QByteArray>("fault");
        // Hall F has no client, so no one acknowledges; the other rows make the server fail or
        // drop the acknowledgement for Hall A.
        QTest::newRow("room without a client") << QStringLiteral("Hall F") << QByteArray();
        QTest::newRow("acknowledgement failed") << QStringLiteral("Hall A") << QByteArray(R"({"fail":true})");
        QTest::newRow("acknowledgement dropped") << QStringLiteral("Hall A") << QByteArray(R"({"drop":true})");
    }
    void undeliveredMessagesOfferTheResend()
    {
        QFETCH(QString, room);
        QFETCH(QByteArray, fault);
        // A 1.5 s delivery timeout, so the dropped acknowledgement ends as undelivered soon.
        auto readyRoom = client(std::nullopt, 1500ms);
        auto hall = client(QStringLiteral("Hall A"));
        if (!fault.isEmpty())
            _servers->admin("chat/fault", Json::parse(fault.toStdString()));
        runTask(readyRoom->model->toChatRoomPage(room));
        // The input holds the text being sent, so it is cleared even though delivery fails, as
        // checked below.
        readyRoom->model->setChatInput(QStringLiteral("Are you there?"));
        runTask(readyRoom->model->sendChat(QStringLiteral("Are you there?")), 15000);
        const auto id = *readyRoom->lastSent()->id;
        QVERIFY(waitUntil([&] { return readyRoom->stored(id)->success.has_value(); }));
        const auto failed = *readyRoom->stored(id);
        QCOMPARE(failed.success, std::optional<bool>(false));
        QVERIFY(failed.read);
        QVERIFY(readyRoom->model->chatInput().isEmpty());

        // Sent again from another conversation: it goes to its own room, under its own id.
        _servers->admin("chat/clear-faults");
        // The resend starts from a conversation other than the failed message's room.
        if (room == QLatin1String("Hall F"))
            runTask(readyRoom->model->toChatRoomPage(QStringLiteral("Hall A")));
        else
            runTask(readyRoom->model->toChatRoomPage(QStringLiteral("Hall B")));
        // The record is sent again under the same id and creation time, to its own destination,
        // not the open conversation's.
        runTask(readyRoom->model->resendChat(failed), 15000);
        QVERIFY(waitUntil([&] { return readyRoom->stored(id)->success.has_value(); }));
        const auto again = *readyRoom->stored(id);
        QCOMPARE(again.destinations, QStringList{room});
        QCOMPARE(again.created, failed.created);
        // Only Hall A has a client, so only that row ends delivered on resend.
        QCOMPARE(again.success, std::optional<bool>(room == QLatin1String("Hall A")));
        // The resend reuses the record: there is still one own message.
        QCOMPARE(readyRoom->own(false) + readyRoom->own(true), 1);
        if (room == QLatin1String("Hall A")) {
            QVERIFY(waitUntil([&] { return hall->stored(id).has_value(); }));
            // Hall A stored it once, although it was sent twice.
            QCOMPARE(hall->all().size(), 1);
        }
    }

    void aLateAcknowledgementClearsOnlyTheTextItSent_data()
    {
        QTest::addColumn<QString>("typedMeanwhile");
        QTest::addColumn<QString>("inputAfter");
        QTest::newRow("untouched") << QString() << QString();
        QTest::newRow("next message started") << QStringLiteral("next one") << QStringLiteral("next one");
    }
    void aLateAcknowledgementClearsOnlyTheTextItSent()
    {
        QFETCH(QString, typedMeanwhile);
        QFETCH(QString, inputAfter);
        auto hall = client(QStringLiteral("Hall A"));
        auto readyRoom = client(std::nullopt);
        // The server holds back each acknowledgement by 500 ms, so the input can change before it
        // arrives.
        _servers->admin("chat/fault", {{"delayMilliseconds", 500}});
        hall->model->setChatInput(QStringLiteral("first"));
        runTask(hall->model->sendChat(QStringLiteral("first")), 15000);
        if (!typedMeanwhile.isEmpty())
            hall->model->setChatInput(typedMeanwhile);
        const auto id = *hall->lastSent()->id;
        // Not marked yet: the acknowledgement is still held back.
        QVERIFY(!hall->stored(id)->success);
        QVERIFY(waitUntil([&] { return hall->stored(id)->success == true; }));
        // The acknowledgement clears the input only if it still holds the text it sent; otherwise
        // the newer text stays.
        QCOMPARE(hall->model->chatInput(), inputAfter);
    }

    void everyMessageOfABurstEndsOnceThroughAServerRestart()
    {
        auto hall = client(QStringLiteral("Hall A"));
        auto readyRoom = client(std::nullopt);
        runTask(readyRoom->model->toChatRoomPage(QStringLiteral("Hall A")));
        // Sends are started without awaiting and the event loop runs once after each, so many are
        // in flight together.
        constexpr int burst = 200;
        int started = 0;
        bool restarted = false;
        while (started < burst) {
            unawaited(readyRoom->model->sendChat(QStringLiteral("burst %1").arg(started)), lcTestChat);
            ++started;
            QCoreApplication::processEvents();
            // The restart happens once, after 200 / 3 = 66 sends have started, with the server
            // down for 300 ms.
            if (started == burst / 3 && !restarted) {
                restarted = true;
                _servers->admin("sockets/restart", {{"downMilliseconds", 300}});
            }
        }
        // Up to 30 s for all 200 to be stored and none still pending.
        QVERIFY(waitUntil([&] { return readyRoom->all().size() == burst && readyRoom->own(std::nullopt) == 0; }, 30000));
        const int delivered = readyRoom->own(true);
        const int failed = readyRoom->own(false);
        QCOMPARE(delivered + failed, burst);
        // Both outcomes must occur: the restart makes some sends fail while others get through.
        QVERIFY(delivered > 0);
        QVERIFY(failed > 0);
        // What the sender holds delivered has reached the hall; nothing reached it twice.
        QVERIFY(waitUntil([&] {
            for (const auto &chat : readyRoom->all())
                if (chat.success == true && !hall->stored(*chat.id))
                    return false;
            return true;
        }));
        // Counted per id by the hall's bus subscription: no message reached the hall twice.
        for (auto it = hall->arrivals.cbegin(); it != hall->arrivals.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        // Every delivery has ended; none is left tracked.
        QVERIFY(ChatDelivery::inFlight().isEmpty());
    }

    // ---- the session room on the program's own main link --------------------------------------

    void theHallJoinsItsRoomAgainOnANewLink()
    {
        // The program's own session room, signed in with its main link open, beside a separate
        // client acting as the ready room.
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto model = room.started();
        // Picking a date and Hall A makes the page's chat the hall's, talking to the ready room.
        runTask(model->selectDate(*dateOf(model->dates(), QStringLiteral("2026-05-04"))), 10000);
        runTask(model->selectVenue(venueNamed(model->venues(), QStringLiteral("Hall A"))), 10000);
        const auto chat = model->chat();
        QCOMPARE(chat->selfRoomName(), QStringLiteral("Hall A"));
        QVERIFY(chat->chatRoomPage() == ChatRoomPage::chatRoom);
        QCOMPARE(chat->chatWithRoom(), std::optional<QString>(srr));
        // The main server counts exactly one member in Hall A's room: the program's main link.
        QVERIFY(waitUntil([&] { return room.members("main", QStringLiteral("Hall A")) == 1; }));
        auto readyRoom = client(std::nullopt);
        runTask(readyRoom->model->toChatRoomPage(QStringLiteral("Hall A")));

        // The program's own chat store, where the hall's received messages land.
        const auto store = locate<DocstoreClient<Chat, ChatQuery>>();
        const auto hallHas = [&](const QString &id) { return store->getDB().get(QStringLiteral("chat"), docstore::Key(id)).has_value(); };
        // True once the sender holds the message delivered and the hall has stored it.
        const auto roundTrip = [&](const QString &text) {
            runTask(readyRoom->model->sendChat(text), 15000);
            const auto id = *readyRoom->lastSent()->id;
            return waitUntil([&] { return readyRoom->stored(id)->success == true && hallHas(id); });
        };
        QVERIFY(roundTrip(QStringLiteral("before")));

        // The top bar's refresh: the main link is created anew, without the page's handlers.
        runTask(locate<HeaderHelper>()->initSocketAndStatusBar(), 10000);
        QVERIFY(waitUntil([&] { return room.members("main", QStringLiteral("Hall A")) == 1; }));
        QVERIFY(roundTrip(QStringLiteral("after a new link")));

        // A lost connection: joined again on reconnecting.
        _servers->admin("sockets/drop");
        QVERIFY(waitUntil([&] {
            return room.members("main", QStringLiteral("Hall A")) == 1 && SessionRoom::mainLink()->socket->isConnected() && readyRoom->link->socket->isConnected()
                && readyRoom->joined();
        }, 15000));
        QVERIFY(roundTrip(QStringLiteral("after a reconnection")));

        // The hall's own message goes out on the new link and is delivered.
        runTask(chat->sendChat(QStringLiteral("from the hall")), 15000);
        // Three round trips plus the hall's own message.
        QVERIFY(waitUntil([&] { return readyRoom->all().size() == 4; }));
        // Only the three the ready room sent are its own and delivered.
        QCOMPARE(readyRoom->own(true), 3);
        const auto fromHall = readyRoom->all();
        for (const auto &message : fromHall) {
            // The hall's message must end delivered in the program's store too.
            if (message.from == QStringLiteral("Hall A"))
                QVERIFY(waitUntil([&] { return Chat::fromJsonNew(*store->getDB().get(QStringLiteral("chat"), docstore::Key(*message.id))).success == true; }));
        }
        model->leavePage();
    }

    void theSpeakerReadyRoomHearsTheHallsBeforeADateIsPicked()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto model = room.started();
        // Before a date is picked the page's chat is the Speaker Ready Room's.
        const auto chat = model->chat();
        QCOMPARE(chat->selfRoomName(), srr);
        int notified = 0;
        // Counts the chat model's notifications, so arrival shows as seen by the page and not only
        // stored.
        QObject::connect(chat.get(), &BaseViewMdl::notified, chat.get(), [&notified] { ++notified; });
        auto hall = client(QStringLiteral("Hall A"));
        runTask(hall->model->toChatRoomPage(srr));
        const auto store = locate<DocstoreClient<Chat, ChatQuery>>();
        const auto heard = [&](const QString &text) {
            // Reset before each send, so only a notification after this message counts.
            notified = 0;
            runTask(hall->model->sendChat(text), 15000);
            const auto id = *hall->lastSent()->id;
            return waitUntil([&] { return hall->stored(id)->success == true && store->getDB().get(QStringLiteral("chat"), docstore::Key(id)).has_value() && notified > 0; });
        };
        // No date picked yet: the page is the Speaker Ready Room, and the message reaches it live.
        QVERIFY(heard(QStringLiteral("before a date is picked")));
        // The program is the ready room's only member on the main server.
        QCOMPARE(room.members("main", srr), 1);

        // A date picked and reset again: the same.
        runTask(model->selectDate(*dateOf(model->dates(), QStringLiteral("2026-05-04"))), 10000);
        runTask(model->resetSelectedDate(), 10000);
        // After the reset the main link is in the ready room's room and no other.
        QVERIFY(waitUntil([&] { return SessionRoom::mainLink()->joinedRooms == QStringList{srr}; }));
        QVERIFY(heard(QStringLiteral("after the date was reset")));
        model->leavePage();
    }
};

QTEST_MAIN(TestChat)
#include "tst_chat.moc"

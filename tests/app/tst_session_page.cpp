// The session room's view model against the development servers and their real socket.io servers:
// start-up, selections and the rooms they join (read back from the servers), topic updates sent
// through the administrator route, reconnections, timer commands reaching the timer room.

#include "core/models/stavo.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/programme_store.h"
#include "nv_async/completion.h"
#include "nv_docstore_client/docstore_client.h"
#include "nv_event_bus/event_bus.h"
#include "session_room_fixture.h"
#include "ui/chat_room/chat_room_view_mdl.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int linkWaitMs = 15000;

// Sessions from the event API as the test wants them, and one fetch held until the test releases it:
// the order of a reload's answer and a topic update is the test's to choose.
class HeldSessionRepo : public Repo<Session, SessionQuery> {
public:
    QList<Session> all;
    std::optional<Session> one;
    std::shared_ptr<Completion<bool>> release = std::make_shared<Completion<bool>>();
    // Answers of their own, one per fetch in the order of the fetches, each held until released;
    // the fetches after them answer `one`.
    QList<std::pair<Session, std::shared_ptr<Completion<bool>>>> answers;
    int fetchOneCalls = 0;

    QCoro::Task<std::vector<Session>> fetchAll(SessionQuery) override { co_return std::vector<Session>(all.begin(), all.end()); }
    QCoro::Task<Session> fetchOne(std::optional<SessionQuery>, QString) override
    {
        const auto call = fetchOneCalls++;
        if (call < answers.size()) {
            const auto answer = answers[call].first;
            const auto held = answers[call].second;
            co_await *held;
            co_return answer;
        }
        const auto waitFor = release;
        co_await *waitFor;
        co_return *one;
    }
    QCoro::Task<std::vector<Session>> saveAll(std::vector<Session> records) override { co_return records; }
    QCoro::Task<int> count(SessionQuery) override { co_return 0; }
};

// A deep copy: the answer of a server holds topics of its own.
Session copyOf(const Session &session)
{
    return Session::read(session.toJson());
}

Json topicUpdate(const QString &sessionCode, const QString &id, const QString &note, const Json &files = Json::array())
{
    return Json{{"payload", Json::array({Json{{"sessionCode", sessionCode.toStdString()}, {"id", id.toStdString()},
                                               {"note", note.toStdString()}, {"files", files}}})}};
}

// A chat store whose folder is a file: nothing can be read or written there.
std::shared_ptr<DocstoreClient<Chat, ChatQuery>> unreadableChatStore(const QTemporaryDir &folder)
{
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    if (blocker.open(QIODevice::WriteOnly))
        blocker.close();
    return std::make_shared<DocstoreClient<Chat, ChatQuery>>(blocker.fileName(), QStringLiteral("chat.db"), &Chat::fromJsonNew);
}

// A timer display: its own link to the timer server, in one room, recording what arrives.
struct TimerDisplay {
    SocketHelper link{[] { return std::optional<QString>(QStringLiteral("display")); }};
    QList<std::pair<QString, Json>> received;

    TimerDisplay(const ServerLink &server, const QString &room)
    {
        link.tokenSource = server.tokenSource;
        runTask(link.initSocket(QStringLiteral("display"), QStringLiteral("com.norvake.timer"), server.address, {}));
        for (const auto event : {"update", "blink"}) {
            const auto name = QString::fromLatin1(event);
            link.on(name, [this, name](const Json &value) { received.append({name, value}); });
        }
        link.roomJoin({room});
    }
    bool joined() const { return !link.joinedRooms.isEmpty(); }
};

} // namespace

class TestSessionPage : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;

    SessionPageViewMdl::Services servicesWith(std::shared_ptr<Repo<Session, SessionQuery>> repo)
    {
        return {
            .sessionRepo = std::move(repo),
            .config = locate<AppConfigService>(),
            .stavo = locate<Stavo>(),
            .mainLink = locate<SocketHelper>(),
            .downloadFileHelper = locate<DownloadFileHelper>(),
            .eventBus = locate<EventBus>(),
            .launcher = locate<BrowserPlugin>(),
            .programmeStore = locate<ProgrammeStore>(),
            .chatService = locate<DocstoreClient<Chat, ChatQuery>>(),
            .accessTokens = locate<AuthHelper>(),
        };
    }

    static std::shared_ptr<PopulateTopic> topicById(const Session &session, const QString &id)
    {
        for (const auto &topic : session.populateTopics)
            if (topic->id == id)
                return topic;
        return {};
    }

    // A session of Hall A on its date, with the date and the venue chosen.
    Session chooseHallASession(SessionPageViewMdl &model)
    {
        runTask(model.selectDate(*dateOf(model.dates(), QStringLiteral("2026-05-04"))), 10000);
        runTask(model.selectVenue(venueNamed(model.venues(), QStringLiteral("Hall A"))), 10000);
        return model.filteredSessions().first();
    }

private Q_SLOTS:
    void initTestCase()
    {
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
    }
    void cleanupTestCase() { _servers.reset(); }
    void cleanup()
    {
        _servers->admin("fail", {{"path", "/sessions"}, {"status", 0}});
        _servers->admin("sockets/join-fault", {{"server", "timer"}});
    }

    void startUpFillsTheDatesAndOpensTheLinks()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto model = room.started();
        QVERIFY2(!model->message(), qPrintable(model->message() ? *model->message()->text : QString()));
        QVERIFY(!model->isLoading());
        QCOMPARE(model->sessions().size(), 60);
        QStringList dates;
        for (const auto &date : model->dates())
            dates << *date.date;
        QCOMPARE(dates, (QStringList{QStringLiteral("2026-05-06"), QStringLiteral("2026-05-05"), QStringLiteral("2026-05-04")}));
        for (int i = 1; i < model->sessions().size(); ++i)
            QVERIFY(*model->sessions()[i - 1].date.date <= *model->sessions()[i].date.date);
        QTRY_VERIFY_WITH_TIMEOUT(model->isTimerConnected(), linkWaitMs);
        // The kiosk link: the main socket address with the kiosk namespace, by default.
        QCOMPARE(model->panelSocket()->url, std::optional(_servers->address("mainSocket") + QStringLiteral("/com.norvake.kiosk")));
        QTRY_VERIFY_WITH_TIMEOUT(model->panelSocket()->socket->isConnected(), linkWaitMs);
        // The main link's handlers, once each.
        int handlers = 0;
        for (const auto &handler : SessionRoom::mainLink()->onConnectHandlers)
            handlers += handler.key.startsWith(QStringLiteral("SessionPageViewMdl.")) ? 1 : 0;
        QCOMPARE(handlers, 2);
    }

    void startUpFailures_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("message");
        QTest::newRow("no timer address") << QStringLiteral("timer") << QStringLiteral("Exception: SocketHelper.connect: socket is null");
        QTest::newRow("invalid configuration") << QStringLiteral("id") << QStringLiteral("Exception: Stavo Invalid");
        QTest::newRow("event API fails, nothing stored") << QStringLiteral("api") << QStringLiteral("HttpException: status 503 from GET ");
    }
    void startUpFailures()
    {
        QFETCH(QString, broken);
        QFETCH(QString, message);
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        auto stavo = locate<Stavo>();
        if (broken == QStringLiteral("timer"))
            stavo->endpoint->timerSocketUrl.reset();
        else if (broken == QStringLiteral("id"))
            stavo->id.reset();
        else
            _servers->admin("fail", {{"path", "/sessions"}, {"status", 503}, {"message", "Injected failure"}});
        const auto model = room.started();
        QVERIFY(model->message());
        QVERIFY2(model->message()->text->startsWith(message), qPrintable(*model->message()->text));
        QCOMPARE(model->message()->status, MessageStatus::error);
        QVERIFY(model->dates().isEmpty());
        QVERIFY(!model->isLoading());
    }

    void offlineProgrammeWhenTheEventApiIsDown()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto online = room.started();
        QCOMPARE(online->sessions().size(), 60);
        QVERIFY(!online->offlineSince());

        _servers->admin("fail", {{"path", "/sessions"}, {"status", 503}});
        const auto offline = room.started();
        QVERIFY(!offline->message());
        QVERIFY(offline->offlineSince());
        QCOMPARE(offline->dates().size(), 3);
        QCOMPARE(offline->sessions().size(), 60);
        // What a session shows survives the store: topics, their times, files and notes.
        const auto &first = online->sessions().first();
        const auto &stored = offline->sessions().first();
        QCOMPARE(stored.code, first.code);
        QCOMPARE(stored.populateTopics.size(), first.populateTopics.size());
        QCOMPARE(stored.populateTopics.first()->endTime, first.populateTopics.first()->endTime);
        QCOMPARE(stored.populateTopics.first()->files.size(), first.populateTopics.first()->files.size());
        QCOMPARE(stored.populateTopics.first()->note, first.populateTopics.first()->note);

        _servers->admin("fail", {{"path", "/sessions"}, {"status", 0}});
        const auto back = room.started();
        QVERIFY(!back->offlineSince());
    }

    void selectionsMoveTheRooms()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2000"));
        const auto model = room.started();
        QVERIFY2(!model->message(), qPrintable(model->message() ? *model->message()->text : QString()));
        QCOMPARE(model->sessions().size(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(model->isTimerConnected(), linkWaitMs);
        const auto srr = QStringLiteral("Speaker Ready Room");

        runTask(model->selectDate(*dateOf(model->dates(), QStringLiteral("2026-06-01"))), 10000);
        QTRY_COMPARE(room.members("main", srr), 1);
        QCOMPARE(model->venues().size(), 20);
        QVERIFY(!model->selectedVenue());

        runTask(model->selectVenue(venueNamed(model->venues(), QStringLiteral("Room 03"))), 10000);
        QTRY_VERIFY(room.members("main", QStringLiteral("Room 03")) == 1 && room.members("timer", QStringLiteral("Room 03")) == 1);
        QTRY_COMPARE(room.members("main", srr), 0);
        QCOMPARE(model->filteredSessions().size(), 20);
        QTRY_COMPARE(model->timerSocket()->joinedRooms, QStringList{QStringLiteral("Room 03")});

        // Another date with the same venue: still the venue's room on both links.
        runTask(model->selectDate(*dateOf(model->dates(), QStringLiteral("2026-06-02"))), 10000);
        QVERIFY(model->selectedVenue());
        QTRY_COMPARE(model->timerSocket()->joinedRooms, QStringList{QStringLiteral("Room 03")});
        QTRY_COMPARE(SessionRoom::mainLink()->joinedRooms, QStringList{QStringLiteral("Room 03")});
        QCOMPARE(room.members("main", QStringLiteral("Room 03")), 1);
        QCOMPARE(room.members("timer", QStringLiteral("Room 03")), 1);
        QCOMPARE(room.members("main", srr), 0);
        for (const auto &session : model->filteredSessions())
            QVERIFY(session.date.date == QStringLiteral("2026-06-02") && session.venue.venue == QStringLiteral("Room 03"));

        // Resetting the venue: the Speaker Ready Room again; the timer link in no room.
        runTask(model->resetSelectedVenue(), 10000);
        QTRY_VERIFY(room.members("main", srr) == 1 && room.members("main", QStringLiteral("Room 03")) == 0);
        QTRY_COMPARE(room.members("timer", QStringLiteral("Room 03")), 0);

        // Resetting the date: no venue's room on either link, and the Speaker Ready Room as at the
        // start, so that the halls' messages keep arriving.
        runTask(model->selectVenue(venueNamed(model->venues(), QStringLiteral("Room 03"))), 10000);
        QTRY_VERIFY(room.members("main", QStringLiteral("Room 03")) == 1 && room.members("timer", QStringLiteral("Room 03")) == 1);
        runTask(model->resetSelectedDate(), 10000);
        QTRY_VERIFY(room.members("main", srr) == 1 && room.members("main", QStringLiteral("Room 03")) == 0);
        QTRY_COMPARE(room.members("timer", QStringLiteral("Room 03")), 0);
        QTRY_COMPARE(SessionRoom::mainLink()->joinedRooms, QStringList{srr});
        QCOMPARE(model->filteredSessions().size(), model->sessions().size());
    }

    void aChatStoreThatCannotBeReadLeavesTheVenueChosen()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        auto repo = std::make_shared<HeldSessionRepo>();
        repo->all = room.started()->sessions();
        QTemporaryDir folder;
        auto services = servicesWith(repo);
        services.chatService = unreadableChatStore(folder);
        const auto model = std::make_shared<SessionPageViewMdl>(services);
        runTask(model->init(), 20000);
        QVERIFY(!model->message());

        runTask(model->selectDate(*dateOf(model->dates(), QStringLiteral("2026-05-04"))), 10000);
        runTask(model->selectVenue(venueNamed(model->venues(), QStringLiteral("Hall A"))), 10000);
        // The store's failure is shown, and the venue's choice is whole: its sessions only, the
        // timer in its room, the conversation with the Speaker Ready Room open.
        QVERIFY(model->message());
        QVERIFY(!model->filteredSessions().isEmpty());
        for (const auto &session : model->filteredSessions())
            QCOMPARE(session.venue.venue, std::optional(QStringLiteral("Hall A")));
        QCOMPARE(model->selectedVenue()->venue, std::optional(QStringLiteral("Hall A")));
        QVERIFY(model->chat()->chatRoomPage() == ChatRoomPage::chatRoom);
        QCOMPARE(model->chat()->chatWithRoom(), std::optional(QStringLiteral("Speaker Ready Room")));
        QTRY_COMPARE_WITH_TIMEOUT(model->timerSocket()->joinedRooms, QStringList{QStringLiteral("Hall A")}, linkWaitMs);
        QVERIFY(!model->isLoading());
        model->leavePage();
    }

    void aTopicUpdateChangesTheTopicAndDownloadsItsFile()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto model = room.started();
        const auto session = chooseHallASession(*model);
        runTask(model->selectSession(session), 10000);
        QTRY_COMPARE(room.members("main", QStringLiteral("Hall A")), 1);
        const auto topic = session.activePopulateTopics().last();
        const auto name = *session.code + QStringLiteral("/09.20260504-120000.revised.pdf");
        const auto key = QStringLiteral("stavo/DEMO2026/") + name;
        _servers->admin("objects/put", {{"key", key.toStdString()}, {"text", "revised slides"}});
        const Json file{{"active", true}, {"deleted", false}, {"_id", "revised-1"}, {"created", "2026-05-04T12:00:00.000Z"},
                        {"fullpath", (_servers->address("objectStore") + QLatin1Char('/') + key).toStdString()}, {"name", name.toStdString()}};
        const auto answer = _servers->admin("topic-update", {{"eventShortCode", "DEMO2026"}, {"sessionCode", session.code->toStdString()},
                                                             {"topicId", topic->id->toStdString()}, {"note", "Use the revised deck"},
                                                             {"files", Json::array({file})}});
        QCOMPARE(answer.value("room", std::string()), std::string("Hall A"));

        // The one topic object every list shares.
        QTRY_COMPARE_WITH_TIMEOUT(topic->note, std::optional(QStringLiteral("Use the revised deck")), linkWaitMs);
        QCOMPARE(topicById(*model->selectedSession(), *topic->id)->note, topic->note);
        QCOMPARE(topic->activeFiles().size(), 1);
        const auto copy = locate<AppConfigService>()->documentsPath() + QStringLiteral("/stavo/") + name;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copy), linkWaitMs);
        QFile stored(copy);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), QByteArray("revised slides"));
        QVERIFY(!model->message());
    }

    void topicUpdatesThatChangeNothing_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("sessionCode");
        QTest::addColumn<QString>("topicId");
        QTest::addColumn<QString>("message");
        QTest::newRow("before the sessions are loaded") << false << QStringLiteral("DEMO2026-S01") << QStringLiteral("DEMO2026-T001") << QString();
        QTest::newRow("unknown session") << true << QStringLiteral("NOPE") << QStringLiteral("DEMO2026-T001")
                                         << QStringLiteral("Exception: 0 sessions with duplicate session code (code: NOPE)");
        QTest::newRow("unknown topic") << true << QStringLiteral("DEMO2026-S01") << QStringLiteral("NOPE")
                                       << QStringLiteral("Exception: 0 topics with duplicate topic id (id: NOPE)");
    }
    void topicUpdatesThatChangeNothing()
    {
        QFETCH(bool, loaded);
        QFETCH(QString, sessionCode);
        QFETCH(QString, topicId);
        QFETCH(QString, message);
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto model = loaded ? room.started() : locate<SessionPageViewMdl>();
        QList<std::optional<QString>> notes;
        for (const auto &session : model->sessions())
            for (const auto &topic : session.populateTopics)
                notes << topic->note;
        model->onUpdateTopic(topicUpdate(sessionCode, topicId, QStringLiteral("changed")));
        QCOMPARE(model->message() ? *model->message()->text : QString(), message);
        QList<std::optional<QString>> after;
        for (const auto &session : model->sessions())
            for (const auto &topic : session.populateTopics)
                after << topic->note;
        QCOMPARE(after, notes);
    }

    void anUpdateMissedWhileTheLinkWasDownArrivesAfterReconnection()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto model = room.started();
        const auto session = chooseHallASession(*model);
        runTask(model->selectSession(session), 10000);
        QTRY_COMPARE(room.members("main", QStringLiteral("Hall A")), 1);
        QTRY_COMPARE(room.members("timer", QStringLiteral("Hall A")), 1);
        const auto topic = session.activePopulateTopics().first();

        // Saved while this hall is cut off: the hall hears nothing of it.
        _servers->admin("sockets/drop");
        _servers->admin("topic-update", {{"eventShortCode", "DEMO2026"}, {"sessionCode", session.code->toStdString()},
                                         {"topicId", topic->id->toStdString()}, {"note", "Saved while the hall was offline"}, {"store", true}});
        QTRY_COMPARE_WITH_TIMEOUT(topic->note, std::optional(QStringLiteral("Saved while the hall was offline")), linkWaitMs);
        QVERIFY(!model->message());
        QVERIFY(!model->isLoading());

        // The rooms are joined again, once, on both links; the handlers are there once.
        QTRY_VERIFY2_WITH_TIMEOUT(room.members("main", QStringLiteral("Hall A")) == 1 && room.members("timer", QStringLiteral("Hall A")) == 1,
                                  room.rooms().dump().c_str(), linkWaitMs);
        QCOMPARE(SessionRoom::mainLink()->joinedRooms, QStringList{QStringLiteral("Hall A")});
        QTRY_COMPARE(model->timerSocket()->joinedRooms, QStringList{QStringLiteral("Hall A")});
        int handlers = 0;
        for (const auto &handler : SessionRoom::mainLink()->onConnectHandlers)
            handlers += handler.key.startsWith(QStringLiteral("SessionPageViewMdl.")) ? 1 : 0;
        QCOMPARE(handlers, 2);

        // A live update after the reconnection arrives.
        _servers->admin("topic-update", {{"eventShortCode", "DEMO2026"}, {"sessionCode", session.code->toStdString()},
                                         {"topicId", topic->id->toStdString()}, {"note", "After the reconnection"}});
        QTRY_COMPARE_WITH_TIMEOUT(topic->note, std::optional(QStringLiteral("After the reconnection")), linkWaitMs);
    }

    void aReloadDoesNotOverwriteANewerUpdate()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        auto repo = std::make_shared<HeldSessionRepo>();
        const auto served = room.started()->sessions();
        repo->all = served;
        const auto model = std::make_shared<SessionPageViewMdl>(servicesWith(repo));
        runTask(model->init(), 20000);
        const auto session = model->sessions().first();
        const auto updated = session.activePopulateTopics().first();
        const auto untouched = session.activePopulateTopics().last();
        auto answer = copyOf(session);
        for (const auto &topic : answer.populateTopics)
            topic->note = QStringLiteral("from the reload");
        repo->one = answer;

        auto reload = model->reloadSession(session);
        QTRY_COMPARE(repo->fetchOneCalls, 1);
        model->onUpdateTopic(topicUpdate(*session.code, *updated->id, QStringLiteral("from the link")));
        QCOMPARE(updated->note, std::optional(QStringLiteral("from the link")));
        repo->release->complete(true);
        runTask(std::move(reload), 10000);
        QCOMPARE(updated->note, std::optional(QStringLiteral("from the link")));
        QCOMPARE(untouched->note, std::optional(QStringLiteral("from the reload")));
        QVERIFY(!model->message());
        QVERIFY(!model->isLoading());
    }

    void theNewestReloadWinsOverAnOlderAnswerThatComesLast()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        auto repo = std::make_shared<HeldSessionRepo>();
        repo->all = room.started()->sessions();
        const auto model = std::make_shared<SessionPageViewMdl>(servicesWith(repo));
        runTask(model->init(), 20000);
        const auto session = model->sessions().first();
        const auto answer = [&](const QString &note) {
            auto copy = copyOf(session);
            for (const auto &topic : copy.populateTopics)
                topic->note = note;
            return std::pair{copy, std::make_shared<Completion<bool>>()};
        };
        repo->answers = {answer(QStringLiteral("older")), answer(QStringLiteral("newer"))};

        // Two reloads of one session overlap; the answer to the second comes first.
        auto first = model->reloadSession(session);
        auto second = model->reloadSession(session);
        QTRY_COMPARE(repo->fetchOneCalls, 2);
        repo->answers[1].second->complete(true);
        runTask(std::move(second), 10000);
        repo->answers[0].second->complete(true);
        runTask(std::move(first), 10000);
        for (const auto &topic : session.populateTopics)
            QCOMPARE(topic->note, std::optional(QStringLiteral("newer")));
        QVERIFY(!model->message());
        QVERIFY(!model->isLoading());

        // A later reload is applied again.
        repo->one = answer(QStringLiteral("latest")).first;
        repo->release->complete(true);
        runTask(model->reloadSession(session), 10000);
        QCOMPARE(session.populateTopics.first()->note, std::optional(QStringLiteral("latest")));
    }

    void aReloadThatMeetsAnUnknownTopicStillDownloadsTheUpdatedOnes()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        auto repo = std::make_shared<HeldSessionRepo>();
        repo->all = room.started()->sessions();
        repo->release->complete(true);
        const auto model = std::make_shared<SessionPageViewMdl>(servicesWith(repo));
        runTask(model->init(), 20000);
        // A topic without a file yet; the answer gives it one and adds a topic the client does
        // not know.
        std::optional<Session> chosen;
        qsizetype index = -1;
        for (const auto &session : model->sessions()) {
            for (qsizetype i = 0; i < session.populateTopics.size() && !chosen; ++i) {
                if (session.populateTopics[i]->isActive() && !session.populateTopics[i]->hasActiveFiles()) {
                    chosen = session;
                    index = i;
                }
            }
        }
        QVERIFY(chosen);
        auto answer = copyOf(*chosen);
        const auto name = *chosen->code + QStringLiteral("/01.20260504-130000.late.pdf");
        const auto key = QStringLiteral("stavo/DEMO2026/") + name;
        _servers->admin("objects/put", {{"key", key.toStdString()}, {"text", "late upload"}});
        SessionFile late;
        late.active = true;
        late._id = QStringLiteral("late-1");
        late.name = name;
        late.fullpath = _servers->address("objectStore") + QLatin1Char('/') + key;
        answer.populateTopics[index]->files = {late};
        auto stranger = std::make_shared<PopulateTopic>(*answer.populateTopics.first());
        stranger->id = QStringLiteral("UNKNOWN-TOPIC");
        answer.populateTopics.append(stranger);
        repo->one = answer;

        runTask(model->reloadSession(*chosen), 10000);
        QVERIFY(model->message());
        QCOMPARE(*model->message()->text, QStringLiteral("Exception: 0 topics with duplicate topic id (id: UNKNOWN-TOPIC)"));
        QCOMPARE(chosen->populateTopics[index]->files.size(), 1);
        const auto copy = locate<AppConfigService>()->documentsPath() + QStringLiteral("/stavo/") + name;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copy), linkWaitMs);
        QVERIFY(!model->isLoading());
    }

    void timerCommandsReachTheVenuesTimerRoom_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("payload");
        QTest::newRow("Start") << QStringLiteral("Start") << QStringLiteral("update") << QStringLiteral(R"({"running":true,"presenter":[720,180]})");
        QTest::newRow("Pause") << QStringLiteral("Pause") << QStringLiteral("update") << QStringLiteral(R"({"running":false})");
        QTest::newRow("Resume") << QStringLiteral("Resume") << QStringLiteral("update") << QStringLiteral(R"({"running":true})");
        QTest::newRow("Reset") << QStringLiteral("Reset") << QStringLiteral("update") << QStringLiteral(R"({"running":false,"presenter":[720,180]})");
        QTest::newRow("Blink") << QStringLiteral("Blink") << QStringLiteral("blink") << QStringLiteral(R"({"blinking":99})");
        QTest::newRow("Unblink") << QStringLiteral("Unblink") << QStringLiteral("blink") << QStringLiteral(R"({"blinking":0})");
    }
    void timerCommandsReachTheVenuesTimerRoom()
    {
        QFETCH(QString, button);
        QFETCH(QString, event);
        QFETCH(QString, payload);
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto model = room.started();
        chooseHallASession(*model);
        QTRY_COMPARE(model->timerSocket()->joinedRooms, QStringList{QStringLiteral("Hall A")});
        TimerDisplay hall(_servers->link("timerSocket"), QStringLiteral("Hall A"));
        TimerDisplay otherHall(_servers->link("timerSocket"), QStringLiteral("Hall B"));
        QTRY_VERIFY_WITH_TIMEOUT(hall.joined() && otherHall.joined(), linkWaitMs);

        const QHash<QString, std::function<void()>> buttons{
            {QStringLiteral("Start"), [&] { model->startTimer(12, 3); }},
            {QStringLiteral("Pause"), [&] { model->stopTimer(); }},
            {QStringLiteral("Resume"), [&] { model->recoverTimer(); }},
            {QStringLiteral("Reset"), [&] { model->resetTimer(12, 3); }},
            {QStringLiteral("Blink"), [&] { model->startBlinkTimer(); }},
            {QStringLiteral("Unblink"), [&] { model->stopBlinkTimer(); }},
        };
        buttons[button]();
        buttons[button]();
        QTRY_COMPARE_WITH_TIMEOUT(hall.received.size(), 2, linkWaitMs);
        for (const auto &[name, body] : hall.received) {
            QCOMPARE(name, event);
            QCOMPARE(QString::fromStdString(body.at("payload").dump()), payload);
            QCOMPARE(body.at("destinations"), Json::array({"Hall A"}));
            QCOMPARE(body.at("socketEvent"), Json("com.norvake.timer:" + event.toStdString()));
            QCOMPARE(body.at("sources"), Json::array({locate<AppConfigService>()->deviceUUID()->toStdString()}));
        }
        QVERIFY(otherHall.received.isEmpty());
        QVERIFY(!model->message());
    }

    void aTimerCommandWithoutTheTimerLinkIsNotQueued()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto model = room.started();
        chooseHallASession(*model);
        QTRY_COMPARE(model->timerSocket()->joinedRooms, QStringList{QStringLiteral("Hall A")});
        TimerDisplay hall(_servers->link("timerSocket"), QStringLiteral("Hall A"));
        QTRY_VERIFY_WITH_TIMEOUT(hall.joined(), linkWaitMs);

        // The timer link is lost; "Start" is refused with a message, and is not sent later.
        model->timerSocket()->socket->close();
        QVERIFY(!model->isTimerConnected());
        model->startTimer(12, 3);
        QVERIFY(model->message());
        QCOMPARE(*model->message()->text, QStringLiteral("The timer is not connected: the command was not sent"));
        model->timerSocket()->socket->open();
        QTRY_VERIFY_WITH_TIMEOUT(model->isTimerConnected(), linkWaitMs);
        QTRY_COMPARE(room.members("timer", QStringLiteral("Hall A")), 2);
        model->stopTimer();
        QTRY_COMPARE_WITH_TIMEOUT(hall.received.size(), 1, linkWaitMs);
        QCOMPARE(hall.received.first().second.at("payload"), Json({{"running", false}}));
    }

    void aTimerCommandWaitsForTheJoinOfTheVenuesRoom_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<bool>("dropJoins");
        QTest::addColumn<bool>("relayed");
        // Joins answered after a second: the command waits for the answer, then goes to the room.
        QTest::newRow("right after the venue is chosen") << QStringLiteral("venue") << false << true;
        QTest::newRow("right after the timer link reconnects") << QStringLiteral("reconnection") << false << true;
        // Joins never answered: the command fails with a message, and is not sent later.
        QTest::newRow("join never confirmed") << QStringLiteral("venue") << true << false;
    }
    void aTimerCommandWaitsForTheJoinOfTheVenuesRoom()
    {
        QFETCH(QString, moment);
        QFETCH(bool, dropJoins);
        QFETCH(bool, relayed);
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto model = room.started();
        QTRY_VERIFY_WITH_TIMEOUT(model->isTimerConnected(), linkWaitMs);
        TimerDisplay hall(_servers->link("timerSocket"), QStringLiteral("Hall A"));
        QTRY_VERIFY_WITH_TIMEOUT(hall.joined(), linkWaitMs);
        const Json fault = dropJoins ? Json{{"server", "timer"}, {"drop", true}} : Json{{"server", "timer"}, {"delayMilliseconds", 1000}};
        if (moment == QStringLiteral("venue")) {
            _servers->admin("sockets/join-fault", fault);
            chooseHallASession(*model);
        } else {
            chooseHallASession(*model);
            QTRY_COMPARE_WITH_TIMEOUT(model->timerSocket()->joinedRooms, QStringList{QStringLiteral("Hall A")}, linkWaitMs);
            _servers->admin("sockets/join-fault", fault);
            model->timerSocket()->socket->close();
            model->timerSocket()->socket->open();
            QTRY_VERIFY_WITH_TIMEOUT(model->isTimerConnected(), linkWaitMs);
        }
        QVERIFY(model->timerSocket()->joinedRooms.isEmpty());

        model->startTimer(12, 3);
        if (relayed) {
            QTRY_COMPARE_WITH_TIMEOUT(hall.received.size(), 1, linkWaitMs);
            QCOMPARE(hall.received.first().second.at("destinations"), Json::array({"Hall A"}));
            QCOMPARE(hall.received.first().second.at("payload"), Json({{"running", true}, {"presenter", Json::array({720, 180})}}));
            QVERIFY(!model->message());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(model->message(), linkWaitMs);
            QCOMPARE(*model->message()->text, QStringLiteral("The timer did not join the room Hall A: the command was not sent"));
            QVERIFY(hall.received.isEmpty());
        }
    }

    void aPageRemovedBeforeItsStartUpEndsLeavesNothingOpen()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        std::weak_ptr<SessionPageViewMdl> weak;
        {
            auto model = locate<SessionPageViewMdl>();
            weak = model;
            auto starting = model->init();
            model->leavePage();
            model->dispose();
            model.reset();
            // The start-up runs on, on its own.
            QTRY_VERIFY_WITH_TIMEOUT(weak.expired(), 20000);
        }
        int handlers = 0;
        for (const auto &handler : SessionRoom::mainLink()->onConnectHandlers)
            handlers += handler.key.startsWith(QStringLiteral("SessionPageViewMdl.")) ? 1 : 0;
        QCOMPARE(handlers, 0);
        // The main link keeps working for the next page.
        const auto next = room.started();
        QVERIFY(!next->message());
        QCOMPARE(next->dates().size(), 3);
    }
};

QTEST_MAIN(TestSessionPage)
#include "tst_session_page.moc"

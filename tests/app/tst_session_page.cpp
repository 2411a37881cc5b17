// The session room's view model against the development servers and their real socket.io servers:
// how it composes its parts. A part's failure at start-up is the message; a choice moves the rooms
// of both links and the chat; a reconnection brings what was missed; timer commands wait for the
// room the venue's choice joins; a page that goes leaves nothing behind. Each part's own cases are
// in its test (tst_session_programme, tst_topic_updates, tst_room_membership, tst_timer_control,
// tst_session_room_links).

#include "core/models/session_times.h"
#include "core/models/stavo.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/programme_store.h"
#include "nv_docstore_client/docstore_client.h"
#include "nv_event_bus/event_bus.h"
#include "nv_network_client/network_api_service.h"
#include "dev_servers_test.h"
#include "held_session_repo.h"
#include "session_room_fixture.h"
#include "timer_display.h"
#include "ui/chat_room/chat_room_view_mdl.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int linkWaitMs = 15000;

// A chat store whose folder is a file: nothing can be read or written there.
std::shared_ptr<DocstoreClient<Chat, ChatQuery>> unreadableChatStore(const QTemporaryDir &folder)
{
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    if (blocker.open(QIODevice::WriteOnly))
        blocker.close();
    return std::make_shared<DocstoreClient<Chat, ChatQuery>>(blocker.fileName(), QStringLiteral("chat.db"), &Chat::fromJsonNew);
}

} // namespace

class TestSessionPage : public DevServersTest {
    Q_OBJECT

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

    // A session of Hall A on its date, with the date and the venue chosen.
    Session chooseHallASession(SessionPageViewMdl &model)
    {
        runTask(model.selectDate(*dateOf(model.dates(), QStringLiteral("2026-05-04"))), 10000);
        runTask(model.selectVenue(venueNamed(model.venues(), QStringLiteral("Hall A"))), 10000);
        return model.filteredSessions().first();
    }

private Q_SLOTS:
    void cleanup()
    {
        _servers->admin("fail", {{"path", "/sessions"}, {"status", 0}});
        _servers->admin("sockets/join-fault", {{"server", "timer"}});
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

    // A computer set up as Hall A's hall: each start goes to the hall's venue on its day, in its
    // rooms on both links, with the day's files on disk; a restart fetches nothing again.
    void aHallComesBackToItsVenueOnItsDay_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("note");
        QTest::newRow("the event's first morning") << QDateTime(QDate(2026, 5, 4), QTime(7, 30)) << QString();
        QTest::newRow("after the event") << QDateTime(QDate(2026, 12, 17), QTime(10, 0))
                                         << QStringLiteral("Today is not a day of the event: showing its first day, 2026-05-04");
    }
    void aHallComesBackToItsVenueOnItsDay()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, note);
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        runTask(locate<AppConfigService>()->setHallVenueId(QStringLiteral("DEMO2026"), QStringLiteral("v1")));
        auto services = servicesWith(std::make_shared<RepoService<Session, SessionQuery>>(locate<NetworkApiService<Session, SessionQuery>>()));
        services.clock = [now] { return now; };
        const auto hall = QStringLiteral("Hall A");
        for (const auto start : {QStringLiteral("first start"), QStringLiteral("after a restart")}) {
            _servers->admin("requests", {{"clear", true}});
            const auto model = std::make_shared<SessionPageViewMdl>(services);
            runTask(model->init(), 20000);
            QCOMPARE(model->selectedDate()->date, std::optional(QStringLiteral("2026-05-04")));
            QCOMPARE(model->selectedVenue()->venue, std::optional(hall));
            QCOMPARE(model->message() ? *model->message()->text : QString(), note);
            QTRY_COMPARE_WITH_TIMEOUT(room.members("main", hall), 1, linkWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(room.members("timer", hall), 1, linkWaitMs);
            const auto keeper = model->hall().keeper();
            QVERIFY(keeper);
            QTRY_COMPARE_WITH_TIMEOUT(keeper->status().verdict(), HallStatus::Verdict::Ready, linkWaitMs);
            QVERIFY2(keeper->status().files().total > 0, qPrintable(start));
            if (start == QStringLiteral("after a restart")) {
                // Held in a variable: a range over a member of the temporary answer would dangle.
                const auto log = _servers->admin("requests");
                for (const auto &request : log.at("requests"))
                    QVERIFY2(request.at("method") != "GET", request.dump().c_str());
            }
            model->leavePage();
            QTRY_COMPARE_WITH_TIMEOUT(room.members("main", hall), 0, linkWaitMs);
        }
        runTask(locate<AppConfigService>()->setHallVenueId(QStringLiteral("DEMO2026"), std::nullopt));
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
        QCOMPARE(SessionRoom::roomHandlers(), 1);

        // A live update after the reconnection arrives.
        _servers->admin("topic-update", {{"eventShortCode", "DEMO2026"}, {"sessionCode", session.code->toStdString()},
                                         {"topicId", topic->id->toStdString()}, {"note", "After the reconnection"}});
        QTRY_COMPARE_WITH_TIMEOUT(topic->note, std::optional(QStringLiteral("After the reconnection")), linkWaitMs);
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
        const auto handlersBefore = SessionRoom::mainLink()->onConnectHandlers.size();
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
        QCOMPARE(SessionRoom::roomHandlers(), 0);
        QCOMPARE(SessionRoom::mainLink()->onConnectHandlers.size(), handlersBefore);
        // The main link keeps working for the next page.
        const auto next = room.started();
        QVERIFY(!next->message());
        QCOMPARE(next->dates().size(), 3);
    }

    // A hall that follows the programme shows the session as the operator would choose it: its
    // venue on its date, in the venue's rooms on both links, with that venue's sessions listed.
    void followingTakesTheHallToTheSessionsVenue()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto config = locate<AppConfigService>();
        runTask(config->setHallVenueId(QStringLiteral("DEMO2026"), QStringLiteral("v1")));
        runTask(config->setFollowProgramme(true));
        auto services = servicesWith(std::make_shared<RepoService<Session, SessionQuery>>(locate<NetworkApiService<Session, SessionQuery>>()));
        QDateTime now(QDate(2026, 5, 4), QTime(6, 0));
        services.clock = [&now] { return now; };
        const auto model = std::make_shared<SessionPageViewMdl>(services);
        runTask(model->init(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(room.members("main", QStringLiteral("Hall A")), 1, linkWaitMs);

        // The operator looks at another venue on another day.
        runTask(model->selectDate(*dateOf(model->dates(), QStringLiteral("2026-05-05"))), 10000);
        runTask(model->selectVenue(venueNamed(model->venues(), QStringLiteral("Hall B"))), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(room.members("main", QStringLiteral("Hall B")) == 1 && room.members("main", QStringLiteral("Hall A")) == 0, linkWaitMs);

        // Hall A's first session of the day begins, with nobody at the computer.
        std::optional<Session> first;
        for (const auto &session : model->sessions())
            if (session.venue.venueId == QStringLiteral("v1") && session.date.date == QStringLiteral("2026-05-04")
                && (!first || SessionTimes::start(session) < SessionTimes::start(*first)))
                first = session;
        QVERIFY(first && SessionTimes::start(*first));
        now = *SessionTimes::start(*first);
        model->hall().keeper()->checkFollow();
        QTRY_VERIFY_WITH_TIMEOUT(model->selectedSession() && model->selectedSession()->id == first->id, linkWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(room.members("main", QStringLiteral("Hall A")) == 1 && room.members("timer", QStringLiteral("Hall A")) == 1, linkWaitMs);
        QCOMPARE(room.members("main", QStringLiteral("Hall B")), 0);
        QVERIFY(!model->filteredSessions().isEmpty());
        for (const auto &session : model->filteredSessions())
            QVERIFY(session.date.date == QStringLiteral("2026-05-04") && session.venue.venue == QStringLiteral("Hall A"));
        model->leavePage();
        runTask(config->setFollowProgramme(false));
        runTask(config->setHallVenueId(QStringLiteral("DEMO2026"), std::nullopt));
    }

    // Power comes back before the network: a hall without its programme starts all the same, says
    // so, and keeps asking until the programme comes; then it shows its venue on its day.
    void aHallStartsWithoutItsProgrammeAndKeepsAsking()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto config = locate<AppConfigService>();
        runTask(config->setHallVenueId(QStringLiteral("DEMO2026"), QStringLiteral("v1")));
        _servers->admin("fail", {{"path", "/sessions"}, {"status", 503}, {"message", "Injected failure"}});
        auto services = servicesWith(std::make_shared<RepoService<Session, SessionQuery>>(locate<NetworkApiService<Session, SessionQuery>>()));
        services.clock = [] { return QDateTime(QDate(2026, 5, 4), QTime(7, 30)); };
        const auto model = std::make_shared<SessionPageViewMdl>(services);
        runTask(model->init(), 20000);
        QVERIFY(model->message());
        QCOMPARE(model->message()->status, MessageStatus::error);
        QVERIFY(!model->isLoading());
        const auto keeper = model->hall().keeper();
        QVERIFY2(keeper, qPrintable(*model->message()->text));
        QVERIFY(!keeper->status().programme().loadedAt);
        QVERIFY(keeper->status().verdict() != HallStatus::Verdict::Ready);

        _servers->admin("fail", {{"path", "/sessions"}, {"status", 0}});
        QTRY_VERIFY_WITH_TIMEOUT(model->selectedVenue() && model->selectedVenue()->venue == QStringLiteral("Hall A"), 20000);
        QCOMPARE(model->selectedDate()->date, std::optional(QStringLiteral("2026-05-04")));
        QVERIFY(keeper->status().programme().loadedAt);
        QTRY_VERIFY_WITH_TIMEOUT(room.members("main", QStringLiteral("Hall A")) == 1 && room.members("timer", QStringLiteral("Hall A")) == 1, linkWaitMs);
        model->leavePage();
        runTask(config->setHallVenueId(QStringLiteral("DEMO2026"), std::nullopt));
    }
};

QTEST_MAIN(TestSessionPage)
#include "tst_session_page.moc"

// The speaker timer's commands against the development servers' timer server: each button's
// command reaches the displays in the chosen venue's room and no other, a command is refused while
// the link is down or no venue is chosen, and waits for the server to confirm the join of the room.

#include "core/session_room/timer_control.h"
#include "dev_servers_test.h"
#include "nv_socket_api/socket_helper.h"
#include "support/dev_servers.h"
#include "support/run_task.h"
#include "timer_display.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Upper bound for each wait on the network: connecting, joining rooms and receiving commands.
constexpr int linkWaitMs = 15000;
// The namespace the hall's link opens; displays see each command's socketEvent as this namespace,
// a colon and the event name.
const QString timerNamespace = QStringLiteral("com.norvake.timer");
const QString hallA = QStringLiteral("Hall A");

// A hall's timer link and its commands: the room of the chosen venue is joined, and joined again
// whenever the link connects, as the hall's room membership does.
struct Hall {
    // The link names its device by a fixed id, which the displays find in each command's sources.
    std::shared_ptr<SocketHelper> link = std::make_shared<SocketHelper>([] { return std::optional<QString>(QStringLiteral("hall-device")); });
    // The chosen venue, empty until choose is called, which aCommandWithoutAVenueIsRefused relies
    // on.
    std::optional<QString> venue;
    // Declared after link and venue so both exist when it is built; it reads the venue through
    // this lambda, so a later change of venue reaches it with no other call.
    TimerControl control{link, [this] { return venue; }};
    // Records each refusal with its message as the first argument, which lastRefusal reads.
    QSignalSpy refused{&control, &TimerControl::refused};
    bool connected = false;

    explicit Hall(const ServerLink &server)
    {
        // Set before initSocket so the first connection attempt already carries the servers'
        // token.
        link->tokenSource = server.tokenSource;
        SocketHelper::InitOptions options;
        options.onConnect = [this](const Json &) {
            // A new connection holds no rooms, so the list is emptied and the venue's room joined
            // again; aCommandWithoutTheLinkIsNotQueued and the reconnection row rely on this.
            link->joinedRooms.clear();
            if (venue)
                link->roomJoin({*venue});
        };
        // runTask waits only for initSocket; the connection itself may come later, hence the wait
        // that follows.
        runTask(link->initSocket(QStringLiteral("timer"), timerNamespace, server.address, std::move(options)));
        // A timeout leaves connected false rather than failing here; each test checks it first.
        connected = QTest::qWaitFor([this] { return control.isConnected(); }, linkWaitMs);
    }
    ~Hall() { link->dispose(); }
    void choose(const QString &room)
    {
        // The venue is set before the join, so a reconnect during the join still rejoins the right
        // room through onConnect.
        venue = room;
        link->roomJoin({room});
    }
    // The message of the latest refusal, or a null QString when there was none.
    QString lastRefusal() const { return refused.isEmpty() ? QString() : refused.last().first().toString(); }
};

} // namespace

class TestTimerControl : public DevServersTest {
    Q_OBJECT

private Q_SLOTS:
    // Sent with neither a delay nor a drop after each test, so a join fault set in one row does
    // not slow or break the next.
    void cleanup() { _servers->admin("sockets/join-fault", {{"server", "timer"}}); }

    void commandsReachTheVenuesRoom_data()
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
    void commandsReachTheVenuesRoom()
    {
        QFETCH(QString, button);
        QFETCH(QString, event);
        QFETCH(QString, payload);
        // A new hall and new displays for each row, so rooms and received commands never carry
        // over.
        Hall hall(_servers->link("timerSocket"));
        QVERIFY(hall.connected);
        hall.choose(hallA);
        // The join is confirmed before any display or command, so the hall is in Hall A's room.
        QTRY_COMPARE(hall.link->joinedRooms, QStringList{hallA});
        TimerDisplay display(_servers->link("timerSocket"), hallA);
        // A display in another room, which must receive nothing: commands go only to the venue's
        // room.
        TimerDisplay otherHall(_servers->link("timerSocket"), QStringLiteral("Hall B"));
        QTRY_VERIFY_WITH_TIMEOUT(display.joined() && otherHall.joined(), linkWaitMs);

        auto &control = hall.control;
        const QHash<QString, std::function<void()>> buttons{
            {QStringLiteral("Start"), [&] { control.start(12, 3); }},
            {QStringLiteral("Pause"), [&] { control.stop(); }},
            {QStringLiteral("Resume"), [&] { control.recover(); }},
            {QStringLiteral("Reset"), [&] { control.reset(12, 3); }},
            {QStringLiteral("Blink"), [&] { control.startBlink(); }},
            {QStringLiteral("Unblink"), [&] { control.stopBlink(); }},
        };
        buttons[button]();
        // Pressed twice and both must arrive, so identical commands are neither merged nor
        // dropped.
        buttons[button]();
        QTRY_COMPARE_WITH_TIMEOUT(display.received.size(), 2, linkWaitMs);
        // Each command carries its payload, the venue as the only destination, the namespaced
        // event name and the hall's device as source.
        for (const auto &[name, body] : display.received) {
            QCOMPARE(name, event);
            QCOMPARE(QString::fromStdString(body.at("payload").dump()), payload);
            QCOMPARE(body.at("destinations"), Json::array({"Hall A"}));
            QCOMPARE(body.at("socketEvent"), Json("com.norvake.timer:" + event.toStdString()));
            QCOMPARE(body.at("sources"), Json::array({"hall-device"}));
        }
        // Checked once both commands reached Hall A, so the other room has had the same time to
        // receive anything.
        QVERIFY(otherHall.received.isEmpty());
        QVERIFY(hall.refused.isEmpty());
    }

    void aCommandWithoutTheLinkIsNotQueued()
    {
        Hall hall(_servers->link("timerSocket"));
        QVERIFY(hall.connected);
        hall.choose(hallA);
        QTRY_COMPARE(hall.link->joinedRooms, QStringList{hallA});
        TimerDisplay display(_servers->link("timerSocket"), hallA);
        QTRY_VERIFY_WITH_TIMEOUT(display.joined(), linkWaitMs);

        // The timer link is lost; "Start" is refused, and is not sent later.
        hall.link->socket->close();
        QVERIFY(!hall.control.isConnected());
        hall.control.start(12, 3);
        // Read without a wait: the refusal is signalled during start itself.
        QCOMPARE(hall.lastRefusal(), QStringLiteral("The timer is not connected: the command was not sent"));
        // Reopening the same socket runs onConnect again, which rejoins Hall A.
        hall.link->socket->open();
        QTRY_VERIFY_WITH_TIMEOUT(hall.control.isConnected(), linkWaitMs);
        QTRY_COMPARE(hall.link->joinedRooms, QStringList{hallA});
        hall.control.stop();
        QTRY_COMPARE_WITH_TIMEOUT(display.received.size(), 1, linkWaitMs);
        // The one command received is the Stop, showing the refused Start was never sent later.
        QCOMPARE(display.received.first().second.at("payload"), Json({{"running", false}}));
        QCOMPARE(hall.refused.size(), 1);
    }

    void aCommandWithoutAVenueIsRefused()
    {
        Hall hall(_servers->link("timerSocket"));
        QVERIFY(hall.connected);
        // Connected, but choose was never called, so the venue is empty and the command is refused
        // at once.
        hall.control.startBlink();
        QCOMPARE(hall.lastRefusal(), QStringLiteral("No venue is chosen for the timer: the command was not sent"));
    }

    void aCommandWaitsForTheJoinOfTheVenuesRoom_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<bool>("dropJoins");
        QTest::addColumn<QString>("refusal");
        // Joins answered after a second: the command waits for the answer, then goes to the room.
        QTest::newRow("right after the venue is chosen") << QStringLiteral("venue") << false << QString();
        QTest::newRow("right after the timer link reconnects") << QStringLiteral("reconnection") << false << QString();
        // Joins never answered, or another venue chosen meanwhile: the command fails with a message,
        // and is not sent later.
        QTest::newRow("join never confirmed") << QStringLiteral("venue") << true
                                              << QStringLiteral("The timer did not join the room Hall A: the command was not sent");
        QTest::newRow("another venue chosen meanwhile") << QStringLiteral("another venue") << true
                                                        << QStringLiteral("The timer did not join the room Hall A: the command was not sent");
    }
    void aCommandWaitsForTheJoinOfTheVenuesRoom()
    {
        QFETCH(QString, moment);
        QFETCH(bool, dropJoins);
        QFETCH(QString, refusal);
        Hall hall(_servers->link("timerSocket"));
        QVERIFY(hall.connected);
        TimerDisplay display(_servers->link("timerSocket"), hallA);
        QTRY_VERIFY_WITH_TIMEOUT(display.joined(), linkWaitMs);
        // Either every join answer from the timer server is dropped or each one is delayed by 1000
        // milliseconds.
        const Json fault = dropJoins ? Json{{"server", "timer"}, {"drop", true}} : Json{{"server", "timer"}, {"delayMilliseconds", 1000}};
        // The first join happens with no fault, so the hall is in Hall A; only the join that
        // onConnect makes on reopening is delayed or dropped.
        if (moment == QStringLiteral("reconnection")) {
            hall.choose(hallA);
            QTRY_COMPARE_WITH_TIMEOUT(hall.link->joinedRooms, QStringList{hallA}, linkWaitMs);
            _servers->admin("sockets/join-fault", fault);
            hall.link->socket->close();
            hall.link->socket->open();
            QTRY_VERIFY_WITH_TIMEOUT(hall.control.isConnected(), linkWaitMs);
        } else {
            // The fault is set first, so the join that choose makes is the slow one.
            _servers->admin("sockets/join-fault", fault);
            hall.choose(hallA);
        }
        // In both branches the join is still unanswered here, so the command below is issued
        // before the server confirms the room.
        QVERIFY(hall.link->joinedRooms.isEmpty());

        hall.control.start(12, 3);
        // The venue changes right after the command is issued, while the command still waits for
        // Hall A's join.
        if (moment == QStringLiteral("another venue"))
            hall.venue = QStringLiteral("Hall B");
        // A null refusal marks the rows where the command must arrive once the delayed join is
        // confirmed.
        if (refusal.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(display.received.size(), 1, linkWaitMs);
            QCOMPARE(display.received.first().second.at("destinations"), Json::array({"Hall A"}));
            QCOMPARE(display.received.first().second.at("payload"), Json({{"running", true}, {"presenter", Json::array({720, 180})}}));
            QVERIFY(hall.refused.isEmpty());
        } else {
            // The refusal comes after the wait for the join, not at once, hence the timed check.
            QTRY_VERIFY_WITH_TIMEOUT(!hall.refused.isEmpty(), linkWaitMs);
            QCOMPARE(hall.lastRefusal(), refusal);
            // Nothing reached the display: a command refused this way is not sent later.
            QVERIFY(display.received.isEmpty());
        }
    }
};

QTEST_MAIN(TestTimerControl)
#include "tst_timer_control.moc"

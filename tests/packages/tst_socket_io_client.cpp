// The Socket.IO client against the real socket.io server of the development servers.

#include "nv_network_client/network_client.h"
#include "nv_socket_api/socket_io_client.h"
#include "support/dev_servers.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// Prepended to every event name the tests emit or listen for, so "room:join" goes out as the
// prefixed name.
const QString prefix = QStringLiteral("com.norvake.stavoApp:");


// Sends one request and waits for its acknowledgement.
Json request(SocketIoClient &client, const QString &event, const Json &body)
{
    // Stays empty until the acknowledgement callback writes to it; the loop below polls it to know
    // when to stop.
    std::optional<Json> answer;
    client.emitWithAck(prefix + event, body, [&answer](const Json &value) { answer = value; });
    // The acknowledgement arrives only through event handling on this thread, so the event loop is
    // pumped for up to 5 s, waking at least every 10 ms to recheck.
    QDeadlineTimer deadline(5000);
    while (!answer && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    // On time-out the caller gets the JSON string "no acknowledgement" instead of an object, so a
    // lost answer shows up in the checks rather than hanging the test.
    return answer.value_or(Json("no acknowledgement"));
}

// An Engine.IO peer that opens the link with short heartbeat times and then does only what the
// test tells it: the real server cannot be made to fall silent or to refuse in these ways.
class ScriptedPeer : public QObject {
public:
    // Listens on a free localhost port. Each accepted link becomes the current client and is
    // counted. The peer sends the Engine.IO open packet "0" and answers the Socket.IO connect
    // request "40" with "40" plus a session id, which completes the handshake the test waits for
    // with isConnected().
    ScriptedPeer()
    {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QWebSocketServer::newConnection, this, [this] {
            // Overwritten on each new connection, so it always names the latest link; earlier
            // sockets stay alive as children of the peer.
            client = _server.nextPendingConnection();
            client->setParent(this); // the server hands its sockets over to the caller
            ++connections;
            // Advertises no transport upgrades and 100 ms for both ping interval and ping
            // time-out, so a link without pings is given up after about 200 ms.
            client->sendTextMessage(QStringLiteral(R"(0{"sid":"e1","upgrades":[],"pingInterval":100,"pingTimeout":100,"maxPayload":100000})"));
            QObject::connect(client, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
                // Every text frame is kept, so the test can look for the client's pong "3".
                received << text;
                if (text == QStringLiteral("40"))
                    client->sendTextMessage(QStringLiteral(R"(40{"sid":"s1"})"));
            });
        });
    }
    // The port is the one the server picked in the constructor.
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort())); }
    // Pings every 50 ms from now on.
    void keepAlive()
    {
        QObject::connect(&_pings, &QTimer::timeout, this, [this] {
            if (client)
                client->sendTextMessage(QStringLiteral("2"));
        });
        // Pinging every 50 ms, half the advertised interval, keeps each ping well inside interval
        // plus time-out on whatever link is current.
        _pings.start(50);
    }

    // Null until the first connection; owned by the peer.
    QWebSocket *client = nullptr;
    // Counts accepted links, so a reconnection shows up as an increase.
    int connections = 0;
    QStringList received;

private:
    // Plain ws without TLS, matching the http address url() hands out.
    QWebSocketServer _server{QStringLiteral("peer"), QWebSocketServer::NonSecureMode};
    QTimer _pings;
};

} // namespace

class TestSocketIoClient : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;

    QUrl mainSocket() const { return QUrl(_servers->address("mainSocket")); }
    // The servers admit links with an access token only.
    SocketIoClient::Options signedIn(ReconnectionBackoff::Random random = {}) { return {_servers->authorization(), std::move(random), {}}; }

private Q_SLOTS:
    void initTestCase()
    {
        // The servers are started once for all slots; if initTestCase fails, Qt skips the test
        // functions.
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
    }
    void cleanupTestCase() { _servers.reset(); }

    void backoffDoublesUpToFiveSecondsWithJitter_data()
    {
        QTest::addColumn<double>("random");
        QTest::addColumn<QList<int>>("delays");
        // Each row gives the value the backoff's random source returns and the delays expected in
        // order. The base doubles from 1000 ms and jitter moves it: 0.15 lengthens by 7.5%
        // (2000→2150), while 0.8 shortens by 40% (8000→4800). Every result is capped at 5000.
        QTest::newRow("no jitter") << 0.0 << QList<int>{1000, 2000, 4000, 5000, 5000};
        QTest::newRow("longer") << 0.15 << QList<int>{1075, 2150, 4300, 5000};
        QTest::newRow("shorter") << 0.8 << QList<int>{600, 1200, 2400, 4800, 5000};
    }

    void backoffDoublesUpToFiveSecondsWithJitter()
    {
        QFETCH(double, random);
        QFETCH(QList<int>, delays);
        // A constant random source makes the delay sequence deterministic.
        ReconnectionBackoff backoff([random] { return random; });
        for (const int delay : delays)
            QCOMPARE(int(backoff.next().count()), delay);
        // After reset the sequence starts over at its first delay.
        backoff.reset();
        QCOMPARE(int(backoff.next().count()), delays.first());
    }

    void requestsAreAcknowledgedAndNotificationsRelayed()
    {
        SocketIoClient sender(mainSocket(), signedIn());
        SocketIoClient receiver(mainSocket(), signedIn());
        // The spy is made before open, so the connected signal cannot be missed; the size check
        // below shows it fired exactly once.
        QSignalSpy senderUp(&sender, &SocketIoClient::connected);
        sender.open();
        receiver.open();
        QTRY_VERIFY(sender.isConnected() && receiver.isConnected());
        QCOMPARE(senderUp.size(), 1);
        QVERIFY(!sender.id().isEmpty());

        // Puts the receiver into room hall-a; a successful answer has a null err and the message
        // "joined".
        const auto joined = request(receiver, QStringLiteral("room:join"), {{"rooms", {"hall-a"}}, {"data", nullptr}, {"sources", {"r"}}});
        QVERIFY2(joined.is_object() && joined["err"].is_null(), joined.dump().c_str());
        QCOMPARE(joined["message"], Json("joined"));

        std::optional<Json> relayed;
        // Registered before the notification goes out, so the relay cannot arrive without a
        // handler.
        receiver.on(prefix + QStringLiteral("topic:update"), [&relayed](const Json &value) { relayed = value; });
        QVERIFY(receiver.hasListeners(prefix + QStringLiteral("topic:update")));
        // The sender addresses hall-a, and socketEvent names the event the receiver is expected to
        // get it on.
        const Json notification{{"destinations", {"hall-a"}}, {"payload", Json::array({{{"id", "t1"}}})},
                                {"socketEvent", (prefix + QStringLiteral("topic:update")).toStdString()}, {"sources", {"s"}},
                                {"tenantCode", nullptr}};
        const auto sent = request(sender, QStringLiteral("notification"), notification);
        QCOMPARE(sent["message"], Json("relayed"));
        QTRY_VERIFY(relayed.has_value());
        QCOMPARE((*relayed)["payload"][0]["id"], Json("t1"));

        // A malformed request fails in its acknowledgement.
        const auto refused = request(sender, QStringLiteral("room:join"), {{"rooms", "not a list"}});
        QVERIFY(refused["err"]["hasError"].get<bool>());

        // No QTRY here: disconnected must already have fired by the time close() returns.
        QSignalSpy down(&sender, &SocketIoClient::disconnected);
        sender.close();
        QCOMPARE(down.size(), 1);
        QCOMPARE(down.first().first().toString(), QStringLiteral("io client disconnect"));
        QVERIFY(!sender.isConnected());
    }

    // The namespace comes from the address path. A known path connects; an unknown one raises
    // connectError exactly once and never connects.
    void namespaceOfTheAddressPath()
    {
        SocketIoClient kiosk(QUrl(_servers->address("kiosk")), signedIn());
        kiosk.open();
        QTRY_VERIFY(kiosk.isConnected());
        SocketIoClient unknown(QUrl(_servers->address("mainSocket") + QStringLiteral("/no-such-namespace")), signedIn());
        QSignalSpy refused(&unknown, &SocketIoClient::connectError);
        unknown.open();
        QTRY_COMPARE(refused.size(), 1);
        QVERIFY(!unknown.isConnected());
    }

    void silentServerIsLostAndServerDisconnectIsFinal()
    {
        ScriptedPeer peer;
        // No access token, and a random source of 0, so the first reconnection delay is 1000 ms.
        SocketIoClient client(peer.url(), {{}, [] { return 0.0; }, {}});
        QSignalSpy down(&client, &SocketIoClient::disconnected);
        client.open();
        QTRY_VERIFY(client.isConnected());
        // Pings are answered; without one within interval plus time-out the link is lost.
        peer.client->sendTextMessage(QStringLiteral("2"));
        // The peer sends no further pings after this one, so the client must drop the link with
        // the reason "ping timeout".
        QTRY_VERIFY(peer.received.contains(QStringLiteral("3")));
        QTRY_COMPARE(down.size(), 1);
        QCOMPARE(down.first().first().toString(), QStringLiteral("ping timeout"));
        // Pinging starts only now, so that the reconnected link stays up.
        peer.keepAlive();
        QTRY_COMPARE_WITH_TIMEOUT(peer.connections, 2, 5000); // and found again

        QTRY_VERIFY(client.isConnected());
        // "41" is a Socket.IO disconnect sent by the server.
        peer.client->sendTextMessage(QStringLiteral("41"));
        QTRY_COMPARE(down.size(), 2);
        QCOMPARE(down.last().first().toString(), QStringLiteral("io server disconnect"));
        // Waiting 1500 ms exceeds the 1000 ms first delay; an unchanged connection count then
        // shows that no reconnection was tried.
        QTest::qWait(1500); // longer than the first reconnection delay
        QCOMPARE(peer.connections, 2);
        QVERIFY(!client.isConnected());
    }

    void reconnectsAfterCutAndRestart()
    {
        // A random source of 0 gives unjittered delays starting at 1000 ms.
        SocketIoClient client(mainSocket(), signedIn([] { return 0.0; }));
        QSignalSpy up(&client, &SocketIoClient::connected);
        QSignalSpy down(&client, &SocketIoClient::disconnected);
        client.open();
        QTRY_COMPARE(up.size(), 1);

        // The servers' admin endpoint cuts the live socket; the client sees this as "transport
        // close".
        _servers->admin("sockets/drop");
        QTRY_COMPARE(down.size(), 1);
        QCOMPARE(down.first().first().toString(), QStringLiteral("transport close"));
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 2, 10000);

        // A request the server never answers is given up with the connection; one asked for
        // while the link is down goes out on the next connection and is answered there.
        client.emitWithAck(prefix + QStringLiteral("unanswered"), Json::object(), [](const Json &) {});
        // The acknowledgement is pending from the moment of the emit.
        QCOMPARE(client.pendingAcknowledgements(), 1);
        _servers->admin("sockets/drop");
        QTRY_COMPARE(down.size(), 2);
        // Dropping the connection clears the pending acknowledgements.
        QCOMPARE(client.pendingAcknowledgements(), 0);
        std::optional<Json> late;
        // Emitted after the second drop and before the third connection, so it can only be
        // answered on that connection; the check of up.size() equal to 3 confirms this.
        client.emitWithAck(prefix + QStringLiteral("room:join"), {{"rooms", {"hall-c"}}, {"data", nullptr}, {"sources", {"x"}}},
                           [&late](const Json &value) { late = value; });
        QTRY_VERIFY_WITH_TIMEOUT(late.has_value(), 10000);
        QCOMPARE((*late)["message"], Json("joined"));
        QCOMPARE(up.size(), 3);

        // The server stays unreachable for 1500 ms, so the client may need several attempts with
        // growing delays; hence the 15 s wait.
        _servers->admin("sockets/restart", {{"downMilliseconds", 1500}});
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 4, 15000);
        // Requests work on the new connection.
        const auto joined = request(client, QStringLiteral("room:join"), {{"rooms", {"hall-b"}}, {"data", nullptr}, {"sources", {"x"}}});
        QCOMPARE(joined["message"], Json("joined"));
    }
};

QTEST_GUILESS_MAIN(TestSocketIoClient)
#include "tst_socket_io_client.moc"

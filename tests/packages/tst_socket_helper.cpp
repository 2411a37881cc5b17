// The link's vocabulary against the real socket.io server of the development servers.

#include "nv_exception/message_exception.h"
#include "nv_network_client/network_client.h"
#include "nv_socket_api/socket_helper.h"
#include "support/dev_servers.h"
#include "support/run_task.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Event namespace passed to initSocket; notifications on these links are prefixed with it.
const QString prefix = QStringLiteral("com.norvake.stavoApp");
// The administrator's access token: the servers admit links with one only.
QString accessToken;

// Token source for links built by connectedLink. It reads the global on each call, so changing
// accessToken changes what later connections present.
QCoro::Task<QString> testToken()
{
    co_return QString(accessToken); // a copy: GCC 12 would move the variable out
}

// A link of the main server, connected; its device UUID is `device`.
std::unique_ptr<SocketHelper> connectedLink(const QString &address, std::optional<QString> device, QStringList *events = nullptr)
{
    // The device supplier is a callable, read by the link when it needs the UUID.
    auto link = std::make_unique<SocketHelper>([device] { return device; });
    link->tokenSource = testToken;
    SocketHelper::InitOptions options;
    // events may be null, and then the callbacks record nothing.
    options.onConnect = [events](const Json &) { if (events) *events << QStringLiteral("connect"); };
    options.onDisconnect = [events](const Json &reason) {
        if (events)
            *events << QStringLiteral("disconnect:") + QString::fromStdString(reason.get<std::string>());
    };
    // initSocket does not wait for the connection, so the loop pumps events for up to 5 s. It
    // returns even if still unconnected, leaving the caller to check.
    runTask(link->initSocket(QStringLiteral("test"), prefix, address, options));
    QDeadlineTimer deadline(5000);
    while (!link->socket->isConnected() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return link;
}

} // namespace

class TestSocketHelper : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;
    // Address of the server registered under "mainSocket".
    QString address() const { return _servers->address("mainSocket"); }

private Q_SLOTS:
    void initTestCase()
    {
        // One set of servers shared by all tests. If they fail to start, initTestCase fails and
        // the remaining tests do not run.
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
        // Fills the global that testToken returns.
        accessToken = _servers->accessToken();
    }
    void cleanupTestCase() { _servers.reset(); }

    void acknowledgementsAreRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("successful");
        QTest::addColumn<QString>("text");
        // Missing fields take defaults: success, empty data, total 0, and nulls elsewhere.
        QTest::newRow("defaults") << QByteArray("{}") << true
                                  << "SocketApiResponse{data: [], isNew: false, message: null, total: 0, version: null, err: null, "
                                     "timestampBegin: null, timestampEnd: null}";
        // An err object fails the response even without hasError, which is then read as true.
        QTest::newRow("err without hasError fails") << QByteArray(R"({"err":{"message":"no"}})") << false
                                                    << "SocketApiResponse{data: [], isNew: false, message: null, total: 0, version: null, "
                                                       "err: SocketApiError{hasError: true, message: no}, timestampBegin: null, timestampEnd: null}";
        // An explicit hasError false keeps the response successful, and the absent error message
        // reads as empty.
        QTest::newRow("err with hasError false") << QByteArray(R"({"err":{"hasError":false},"data":[{"a":1}],"total":1,"message":"ok"})") << true
                                                 << "SocketApiResponse{data: [{\"a\":1}], isNew: false, message: ok, total: 1, version: null, "
                                                    "err: SocketApiError{hasError: false, message: }, timestampBegin: null, timestampEnd: null}";
    }

    void acknowledgementsAreRead()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, successful);
        QFETCH(QString, text);
        SocketApiResponse response;
        response.fromJson(Json::parse(json.toStdString()));
        QCOMPARE(response.isSuccessful(), successful);
        QCOMPARE(response.toString(), text);
        SocketApiResponse epoch;
        // timestampBegin is read as milliseconds since the epoch, in local time, and 0 is kept as
        // present rather than treated as missing.
        epoch.fromJson(Json::parse(R"({"timestampBegin":0})"));
        QCOMPARE(epoch.timestampBegin, std::optional(QDateTime::fromMSecsSinceEpoch(0).toLocalTime()));
    }

    void notificationPayloadIsPrefixedOnce_data()
    {
        QTest::addColumn<QString>("eventNamespace"); // "-": none
        QTest::addColumn<QString>("socketEvent");
        QTest::addColumn<QString>("device"); // "-": none stored
        QTest::addColumn<QString>("sentEvent");
        QTest::addColumn<QString>("sentSource");
        // "N" becomes "N:chat". The device goes into sources[0].
        QTest::newRow("prefixed") << "N" << "chat" << "d1" << "N:chat" << "d1";
        // An event that already contains the namespace is sent unchanged.
        QTest::newRow("already carries it") << "N" << "x:N:chat" << "d1" << "x:N:chat" << "d1";
        // Without a namespace the event is sent as is. Without a device, sources[0] is an empty
        // text, not absent.
        QTest::newRow("no namespace") << "-" << "chat" << "-" << "chat" << "";
    }

    void notificationPayloadIsPrefixedOnce()
    {
        QFETCH(QString, eventNamespace);
        QFETCH(QString, socketEvent);
        QFETCH(QString, device);
        QFETCH(QString, sentEvent);
        QFETCH(QString, sentSource);
        SocketNotificationPayload payload;
        payload.socketEvent = socketEvent;
        const auto json = payload.toJson(eventNamespace == QStringLiteral("-") ? std::nullopt : std::optional(eventNamespace),
                                         device == QStringLiteral("-") ? std::nullopt : std::optional(device));
        QCOMPARE(QString::fromStdString(json["socketEvent"].get<std::string>()), sentEvent);
        QCOMPARE(QString::fromStdString(json["sources"][0].get<std::string>()), sentSource);
        // tenantCode is present in the payload, as JSON null.
        QVERIFY(json["tenantCode"].is_null());
        // The serialized text must open with the destinations key.
        QCOMPARE(QString::fromStdString(json.dump()).left(16), QStringLiteral("{\"destinations\":"));
    }

    void roomsNotificationsAndListeners()
    {
        // Two links to the same server: one with a device UUID, one without.
        auto hall = connectedLink(address(), QStringLiteral("hall-pc"));
        auto ready = connectedLink(address(), std::nullopt);
        QVERIFY(hall->socket->isConnected() && ready->socket->isConnected());

        // Joined twice, left once: one occurrence stays.
        hall->roomJoin({QStringLiteral("Hall A")});
        // joinedRooms keeps one entry per successful join, repeats included. A leave removes one
        // occurrence.
        hall->roomJoin({QStringLiteral("Hall A")});
        QTRY_COMPARE(hall->joinedRooms.size(), 2);
        hall->roomLeave({QStringLiteral("Hall A")});
        QTRY_COMPARE(hall->joinedRooms, QStringList{QStringLiteral("Hall A")});
        // A refused join (rooms not a list of texts) changes nothing.
        std::optional<SocketApiResponse> refused;
        // A raw emit with numbers as rooms. The server refuses it, and joinedRooms changes only on
        // a successful join.
        hall->emitWithAck(QStringLiteral("room:join"), {{"rooms", {1, 2}}}, [&refused](const Json &value) {
            refused.emplace();
            refused->fromJson(value);
        }, QStringLiteral("room:join"));
        QTRY_VERIFY(refused.has_value());
        QVERIFY(!refused->isSuccessful());
        QCOMPARE(hall->joinedRooms.size(), 1);
        // The server keeps one membership per room: the leave ended it, so join again.
        hall->roomJoin({QStringLiteral("Hall A")});
        QTRY_COMPARE(hall->joinedRooms.size(), 2);

        // A listener registered twice fires once; the first one stays.
        int first = 0, second = 0;
        // The first listener registered for an event stays; a second on with the same event is
        // ignored.
        hall->on(QStringLiteral("topic:update"), [&first](const Json &) { ++first; });
        hall->on(QStringLiteral("topic:update"), [&second](const Json &) { ++second; });
        SocketNotificationPayload payload;
        payload.destinations = {QStringLiteral("Hall A")};
        payload.payload = Json::array({{{"id", "t1"}}});
        payload.socketEvent = QStringLiteral("topic:update");
        std::optional<SocketApiResponse> delivered;
        // The server relays to the members of Hall A and acknowledges the sender with "relayed".
        ready->notification(payload, [&delivered](const SocketApiResponse &response) { delivered = response; });
        QTRY_COMPARE(first, 1);
        QCOMPARE(second, 0);
        QTRY_VERIFY(delivered.has_value());
        QVERIFY(delivered->isSuccessful());
        QCOMPARE(delivered->message, std::optional<QString>(QStringLiteral("relayed")));

        // After off, a new listener takes effect.
        hall->off(QStringLiteral("topic:update"));
        // After off removed the first listener, this registration takes effect.
        hall->on(QStringLiteral("topic:update"), [&second](const Json &) { ++second; });
        ready->notification(payload);
        QTRY_COMPARE(second, 1);
        QCOMPARE(first, 1);

        // An acknowledgement that is not an object reaches no handler (the test server echoes the
        // payload of requests under "<prefix>:echo:").
        auto echo = std::make_unique<SocketHelper>([] { return std::optional<QString>(); });
        echo->tokenSource = testToken;
        runTask(echo->initSocket(QStringLiteral("echo"), prefix + QStringLiteral(":echo"), address(), {}));
        QTRY_VERIFY(echo->socket->isConnected());
        int handled = 0;
        SocketNotificationPayload text;
        text.payload = "text";
        text.socketEvent = QStringLiteral("x");
        // A text echo is not an object: the link logs this warning and skips the callback.
        // ignoreMessage makes the warning expected.
        QTest::ignoreMessage(QtWarningMsg, "notification: Exception: apiResponse is not Map");
        echo->notification(text, [&handled](const SocketApiResponse &) { ++handled; });
        SocketNotificationPayload object = text;
        object.payload = {{"message", "echoed"}};
        std::optional<SocketApiResponse> echoed;
        echo->notification(object, [&echoed](const SocketApiResponse &response) { echoed = response; });
        QTRY_VERIFY(echoed.has_value());
        QCOMPARE(echoed->message, std::optional<QString>(QStringLiteral("echoed")));
        // Both notifications went out on the same link, the text first. When the object's echo has
        // been handled, the text's acknowledgement has been dealt with too, and it reached no
        // handler.
        QCOMPARE(handled, 0);
    }

    void secondInitOnlyConnectsAndDisposeKeepsRooms()
    {
        QStringList events;
        auto link = connectedLink(address(), QStringLiteral("d"), &events);
        QTRY_COMPARE(events, QStringList{QStringLiteral("connect")});
        // A second initSocket on a live link only connects. The first call's address, namespace
        // and connect handler stay, so the other address is never used.
        runTask(link->initSocket(QStringLiteral("other"), QStringLiteral("X"), QStringLiteral("http://127.0.0.1:1"), {}));
        QCOMPARE(link->url, std::optional(address()));
        QCOMPARE(link->eventNamespace, std::optional(prefix));
        QCOMPARE(link->onConnectHandlers.size(), size_t(1));

        link->roomJoin({QStringLiteral("Hall B")});
        QTRY_COMPARE(link->joinedRooms.size(), 1);
        // Disconnects from the client side and clears the disconnect handlers. Joined rooms are
        // kept, but connect, joins and clean then throw for want of a socket.
        link->dispose();
        QCOMPARE(events.last(), QStringLiteral("disconnect:io client disconnect"));
        QVERIFY(link->onDisconnectHandlers.empty());
        QCOMPARE(link->joinedRooms, QStringList{QStringLiteral("Hall B")});
        QVERIFY_THROWS_EXCEPTION(NvException, link->connect());
        try {
            link->roomJoin({QStringLiteral("Hall B")});
            QFAIL("a join without a socket must fail");
        } catch (const NvException &e) {
            QCOMPARE(e.message(), QStringLiteral("SocketHelper.emitWithAck: socket is null"));
        }
        try {
            link->clean();
            QFAIL("clean without a socket must fail");
        } catch (const NvException &e) {
            QCOMPARE(e.message(), QStringLiteral("SocketHelper: socket is null"));
        }
    }

    void reconnectsWithTheConnectHandlersAndOneListener()
    {
        QStringList events;
        auto link = connectedLink(address(), QStringLiteral("d"), &events);
        QList<Json> updates;
        link->on(QStringLiteral("topic:update"), [&updates](const Json &update) { updates << update.value("payload", Json()); });
        link->roomJoin({QStringLiteral("Hall C")});
        QTRY_COMPARE(link->joinedRooms.size(), 1);

        // The server drops every socket. The link sees "transport close" and reconnects by itself,
        // producing a second "connect".
        _servers->admin("sockets/drop");
        QTRY_COMPARE_WITH_TIMEOUT(events.count(QStringLiteral("connect")), 2, 10000);
        QVERIFY(events.contains(QStringLiteral("disconnect:transport close")));
        // Rooms are the server's per connection: joined again, as the connect handlers of the
        // program do; the listener fires once.
        link->roomJoin({QStringLiteral("Hall C")});
        // The new join is added to the entry kept from before the drop, giving two.
        QTRY_COMPARE(link->joinedRooms.size(), 2);
        auto other = connectedLink(address(), QStringLiteral("e"));
        SocketNotificationPayload payload;
        payload.destinations = {QStringLiteral("Hall C")};
        payload.payload = Json::array({1});
        payload.socketEvent = QStringLiteral("topic:update");
        // Sent from a separate link, so the delivery to this one goes through the server's room.
        other->notification(payload);
        // A second notification behind the first on the same link: a doubled listener would have
        // taken the first twice by the time the second arrives.
        payload.payload = Json::array({2});
        other->notification(payload);
        QTRY_COMPARE(updates.size(), 2);
        // Both arrive in the order sent, each exactly once.
        QCOMPARE(updates, (QList<Json>{Json::array({1}), Json::array({2})}));
    }

    void tokenIsAskedAtEveryConnection()
    {
        // The first token is revoked once the link is up: only a token asked anew brings it back.
        const QStringList tokens{_servers->accessToken(), QString::fromStdString(_servers->signIn()["access_token"].get<std::string>())};
        // Records each token the link asked for, in order.
        QStringList handed;
        auto link = std::make_unique<SocketHelper>([] { return std::optional<QString>(QStringLiteral("d")); });
        link->tokenSource = [&handed, tokens]() -> QCoro::Task<QString> {
            // Hands out the tokens in order and repeats the last once they run out. Call one gets
            // tokens[0]; calls two and later get tokens[1].
            handed << tokens.value(handed.size(), tokens.last());
            co_return QString(handed.last());
        };
        int connects = 0;
        SocketHelper::InitOptions options;
        options.onConnect = [&connects](const Json &) { ++connects; };
        runTask(link->initSocket(QStringLiteral("test"), prefix, address(), options));
        QTRY_COMPARE(connects, 1);
        QCOMPARE(handed, QStringList{tokens.first()});

        // With the first token revoked, the reconnect after the drop succeeds only if the link
        // asks the source again.
        _servers->revoke(tokens.first());
        _servers->admin("sockets/drop");
        QTRY_COMPARE_WITH_TIMEOUT(connects, 2, 10000);
        // Exactly two tokens handed out means one request for a token per connection.
        QCOMPARE(handed, tokens);
        link->dispose();
        // Later tests use the global, and the first token is now revoked, so the fresh one
        // replaces it.
        accessToken = tokens.last();
    }

    void tokenSourceFailures_data()
    {
        QTest::addColumn<QStringList>("answers"); // what the source does at each call: token, expired, signedOut, fails
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QStringList>("errors"); // texts the connection errors contain
        // Signed out: the link connects without a token, and the server refuses it.
        QTest::newRow("signed out: sent without, refused") << QStringList{QStringLiteral("signedOut")} << false << QStringList{QStringLiteral("an access token is required")};
        // A single expiry is absorbed by asking the source again within the same attempt, with no
        // error reported.
        QTest::newRow("expired: asked once more") << QStringList{QStringLiteral("expired"), QStringLiteral("token")} << true << QStringList{};
        // A failed renewal fails that attempt with the exception's text, and the next attempt
        // connects.
        QTest::newRow("failed: the attempt fails and is made again") << QStringList{QStringLiteral("fails"), QStringLiteral("token")} << true
                                                                    << QStringList{QStringLiteral("MessageException: renewal failed")};
        // Two expiries in a row fail one attempt with a MessageException before the third answer
        // connects.
        QTest::newRow("expired twice: likewise") << QStringList{QStringLiteral("expired"), QStringLiteral("expired"), QStringLiteral("token")} << true << QStringList{QStringLiteral("MessageException: ")};
        // Any other word is sent as the token itself, which the server rejects.
        QTest::newRow("not a valid token: refused") << QStringList{QStringLiteral("garbage")} << false << QStringList{QStringLiteral("invalid access token")};
    }

    void tokenSourceFailures()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, connected);
        QFETCH(QStringList, errors);
        int asked = 0;
        auto link = std::make_unique<SocketHelper>([] { return std::optional<QString>(); });
        link->tokenSource = [&asked, answers]() -> QCoro::Task<QString> {
            // The list index is advanced on each call, and the last answer is repeated once the
            // list runs out.
            const auto answer = answers.value(asked++, answers.last());
            if (answer == QLatin1String("expired"))
                throw ExceptionTokenExpired();
            if (answer == QLatin1String("signedOut"))
                throw ExceptionNotLogin();
            if (answer == QLatin1String("fails"))
                throw ExceptionOAuthRenew(QStringLiteral("renewal failed"));
            // "token" maps to the valid global token; any other word becomes the token text.
            co_return QString(answer == QLatin1String("token") ? accessToken : answer);
        };
        QStringList seen;
        // Registered before initSocket, so the first attempt's error is caught too.
        SocketHelper::addHandler(link->onConnectErrorHandlers, QStringLiteral("seen"),
                                 [&seen](const Json &error) { seen << QString::fromStdString(error.get<std::string>()); });
        int connects = 0;
        SocketHelper::InitOptions options;
        options.onConnect = [&connects](const Json &) { ++connects; };
        runTask(link->initSocket(QStringLiteral("test"), prefix, address(), options));
        if (connected) {
            QTRY_COMPARE_WITH_TIMEOUT(connects, 1, 10000);
            // Each answer is used exactly once before the connection, e.g. two calls for {"fails",
            // "token"}.
            QCOMPARE(asked, answers.size());
        } else {
            // When no connection is expected, the test waits for the expected number of errors
            // instead.
            QTRY_COMPARE(seen.size(), errors.size());
        }
        QCOMPARE(seen.size(), errors.size());
        for (int i = 0; i < errors.size(); ++i)
            QVERIFY2(seen[i].contains(errors[i]), qPrintable(seen[i]));
        // The link's final state must match the row.
        QCOMPARE(link->socket->isConnected(), connected);
        link->dispose();
    }

    void comesBackAfterTheServersAreStoppedAndStarted()
    {
        // Servers of their own, to come back on the same ports with the same signing key.
        QTemporaryDir folder;
        // Servers of their own, on a free port base with a signing key in a temporary folder, so a
        // restart reuses both.
        DevServers servers({QStringLiteral("--port-base"), QString::number(DevServers::freePortBase()), QStringLiteral("--key-file"),
                            folder.filePath(QStringLiteral("signing.key"))});
        QVERIFY(servers.ready());
        const auto token = servers.accessToken();
        QStringList events;
        auto link = std::make_unique<SocketHelper>([] { return std::optional<QString>(QStringLiteral("d")); });
        // A fixed token, still valid after the restart because the signing key is reused.
        link->tokenSource = [token]() -> QCoro::Task<QString> { co_return QString(token); };
        SocketHelper::InitOptions options;
        options.onConnect = [&events](const Json &) { events << QStringLiteral("connect"); };
        options.onDisconnect = [&events](const Json &reason) { events << QString::fromStdString(reason.get<std::string>()); };
        runTask(link->initSocket(QStringLiteral("test"), prefix, servers.address("mainSocket"), options));
        QTRY_COMPARE(events, QStringList{QStringLiteral("connect")});

        servers.stop();
        // The second event is the disconnect reason.
        QTRY_COMPARE(events.size(), 2);
        QCOMPARE(events.last(), QStringLiteral("transport close")); // cut, not disconnected by the server
        servers.start();
        QVERIFY(servers.ready());
        // A longer wait, covering the restart and the link's own reconnect attempts.
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 3, 15000);
        QCOMPARE(events.last(), QStringLiteral("connect"));
        link->roomJoin({QStringLiteral("Hall A")});
        // The join succeeds on the reconnected link, which started with no rooms.
        QTRY_COMPARE(link->joinedRooms, QStringList{QStringLiteral("Hall A")});
        link->dispose();
    }
};

QTEST_GUILESS_MAIN(TestSocketHelper)
#include "tst_socket_helper.moc"

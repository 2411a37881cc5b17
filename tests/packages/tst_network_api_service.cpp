/*
 * Tests a network-backed repository service that maps fetch, count and save calls onto HTTP
 * requests against a resource address. initTestCase starts the development servers once, stores
 * their access token in HeldToken, and builds the shared NetworkClient that service() hands to
 * each repository; cleanupTestCase stops the servers. SessionRecord keeps each record's raw Json,
 * and Query passes its parameters straight to the URL. One test swaps in a local HttpTestServer to
 * inspect the request line and headers the service produces.
 */
#include "nv_network_client/network_api_service.h"
#include "support/dev_servers.h"
#include "support/fake_plugins.h"
#include "support/http_test_server.h"
#include "support/run_task.h"

#include <QTest>
#include <QUrlQuery>

namespace {

// The access token of a sign-in made by the test.
struct HeldToken : AccessTokenSource {
    QString token;
    QCoro::Task<QString> getAccessToken() override { co_return QString(token); } // a copy, see README
    // Renewal always throws ExceptionOAuthRenew, so the token set in initTestCase is the only one
    // the tests can send.
    QCoro::Task<QString> renew() override { throw ExceptionOAuthRenew(QStringLiteral("no renewal here")); co_return QString(); }
};

struct SessionRecord : RepoData {
    Json json;
    // A record with no _id field yields an empty id; the Json is kept exactly as received.
    QString id() const { return QString::fromStdString(json.value("_id", std::string())); }
    Json toJson() const override { return json; }
};

SessionRecord session(const Json &json)
{
    SessionRecord record;
    record.json = json;
    return record;
}

struct Query : RepoQuery {
    UrlParams params;
    UrlParams toUrlParam() const override { return params; }
};

} // namespace

// The repository over the real development servers.
class TestNetworkApiService : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;
    // The NetworkClient is built with this same object, so the test can compare the sent
    // Authorization header against its token.
    std::shared_ptr<HeldToken> _token = std::make_shared<HeldToken>();
    std::shared_ptr<NetworkClient> _client;

    // Builds a fresh service for a resource path under the development API address, sharing
    // _client and therefore its token.
    NetworkApiService<SessionRecord, Query> service(const char *resource) const
    {
        return NetworkApiService<SessionRecord, Query>(_servers->address("api") + QLatin1String(resource), &session, _client);
    }

private Q_SLOTS:
    void initTestCase()
    {
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
        _token->token = _servers->accessToken();
        QVERIFY(!_token->token.isEmpty());
        _client = std::make_shared<NetworkClient>(std::make_shared<FakeConnectivity>(), _token);
    }

    void cleanupTestCase() { _servers.reset(); }

    void fetchAllAndCount()
    {
        auto sessions = service("/api/sessions");
        Query query;
        query.params = {{QStringLiteral("eventShortCode"), QStringLiteral("DEMO2026")}};
        const auto all = runTask(sessions.fetchAll(query));
        // The development data is expected to hold at least 50 sessions for this event, and count
        // must equal the length of the full list for the same parameters.
        QVERIFY(all.size() >= 50);
        QCOMPARE(runTask(sessions.count(query)), int(all.size()));
    }

    void fetchOneByIdentifyingParameter()
    {
        auto sessions = service("/api/sessions");
        Query query;
        query.params = {{QStringLiteral("eventShortCode"), QStringLiteral("DEMO2026")}, {QStringLiteral("sessionId"), QStringLiteral("s3")}};
        // fetchOne uses the value of the named parameter, here "s3", to pick out a single record.
        QCOMPARE(runTask(sessions.fetchOne(query, QStringLiteral("sessionId"))).id(), QStringLiteral("s3"));
        // Without the identifying parameter the bare address answers every session: not exactly one.
        Query noId;
        noId.params = {{QStringLiteral("eventShortCode"), QStringLiteral("DEMO2026")}};
        try {
            runTask(sessions.fetchOne(noId, QStringLiteral("sessionId")));
            QFAIL("no failure");
        } catch (const NvException &e) {
            // An answer with more than one record is an error whose message begins "data length >
            // 1:".
            QVERIFY(e.message().startsWith(QStringLiteral("data length > 1:")));
        }
    }

    // The request line itself: the development server filters on the query, so a wrong path would
    // go unnoticed there. The identifier is one path segment, however it is spelled.
    void fetchOneAsksForTheRecordsOwnPath_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::newRow("plain") << QStringLiteral("s3");
        // Characters with meaning in URLs (+, space, %, /, &, =) and a non-ASCII letter check that
        // the identifier is percent-encoded into a single segment.
        QTest::newRow("free text") << QStringLiteral("a+b c%41/é&x=y");
    }

    void fetchOneAsksForTheRecordsOwnPath()
    {
        QFETCH(QString, identifier);
        HttpTestServer server;
        // The stub answers every request with the same single record, so only the request itself
        // is under test.
        server.handler = [](const HttpTestServer::Request &) { return HttpTestServer::Answer{200, R"({"data":[{"_id":"s3"}]})"}; };
        NetworkApiService<SessionRecord, Query> sessions(server.url(QStringLiteral("/api/sessions")), &session, _client);
        Query query;
        query.params = {{QStringLiteral("eventShortCode"), QStringLiteral("DEMO2026")}, {QStringLiteral("sessionId"), identifier}};
        QCOMPARE(runTask(sessions.fetchOne(query, QStringLiteral("sessionId"))).id(), QStringLiteral("s3"));
        const auto &request = server.received.last();
        QCOMPARE(request.method, QByteArray("GET"));
        // Only the part before ? is the path; the query string is checked separately below.
        const auto path = request.path.section(QLatin1Char('?'), 0, 0);
        QVERIFY2(path.startsWith(QStringLiteral("/api/sessions/")), qPrintable(path));
        const auto segment = path.mid(QStringLiteral("/api/sessions/").size());
        QVERIFY(!segment.contains(QLatin1Char('/')));
        // Decoding the segment must give back the identifier exactly, so nothing may be encoded
        // twice or lost.
        QCOMPARE(QUrl::fromPercentEncoding(segment.toLatin1()), identifier);
        const QUrlQuery sent(request.path.section(QLatin1Char('?'), 1));
        // The identifier is also still sent in the query string, and it decodes to the original
        // value.
        QCOMPARE(sent.queryItemValue(QStringLiteral("sessionId"), QUrl::FullyDecoded), identifier);
        QCOMPARE(request.headers.value("authorization"), QByteArray("Bearer ") + _token->token.toUtf8());
    }

    void saveAllPostsTheList()
    {
        auto registrations = service("/api/registrations");
        // One record with its own _id is posted, and the returned list must hold that same record.
        const auto saved = runTask(registrations.saveAll({session(Json{{"_id", "new-1"}, {"eventShortCode", "DEMO2026"}})}));
        QCOMPARE(saved.size(), size_t(1));
        QCOMPARE(saved.front().id(), QStringLiteral("new-1"));
    }

    void signedOutIsRefused()
    {
        // This client is built without a token source, and the server's 401 reaches the caller as
        // an HttpError with that status.
        auto client = std::make_shared<NetworkClient>(std::make_shared<FakeConnectivity>());
        NetworkApiService<SessionRecord, Query> sessions(_servers->address("api") + QStringLiteral("/api/sessions"), &session, client);
        try {
            runTask(sessions.fetchAll(Query()));
            QFAIL("no failure");
        } catch (const HttpError &e) {
            QCOMPARE(e.status, std::optional<int>(401));
        }
    }
};

QTEST_GUILESS_MAIN(TestNetworkApiService)
#include "tst_network_api_service.moc"

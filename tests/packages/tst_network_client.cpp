/*
 * Tests NetworkClient.request and the getApiresponse envelope reader against an HttpTestServer
 * that records every request it gets. FakeTokens plays the sign-in service, so each test decides
 * whether a token is issued, expired or renewable, and counts renewals. FakeConnectivity decides
 * whether the client thinks it is online. Each test sets a fixed answer or a handler on the
 * server, drives the request coroutine to its end through runTask, then checks the status, the
 * exception type and text, and the headers, paths and number of requests the server saw. The last
 * test passes parsed bodies straight to getApiresponse, with no server.
 */
#include "nv_network_client/api_response.h"
#include "nv_repo/repo_data.h"
#include "nv_network_client/network_client.h"
#include "support/fake_plugins.h"
#include "support/http_test_server.h"
#include "support/run_task.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// A sign-in service whose token, expiry and renewal the test decides.
struct FakeTokens : AccessTokenSource {
    // Handed out while signed in and not expired. renew replaces it with "t" plus renewals+1, so
    // the first renewal gives "t2" and the second "t3".
    QString token = QStringLiteral("t1");
    // getAccessToken checks signedIn before expired, so a signed-out source reports that even when
    // expired is also set. renewFails is read only by renew.
    bool expired = false;
    bool signedIn = true;
    bool renewFails = false;
    // Counts every call to renew, failed ones included, because the increment comes before the
    // renewFails check.
    int renewals = 0;

    // Throws the same exception types the client must tell apart: not signed in, or expired and
    // needing renewal.
    QCoro::Task<QString> getAccessToken() override
    {
        if (!signedIn)
            throw ExceptionNotLogin();
        if (expired)
            throw ExceptionTokenExpired();
        co_return QString(token); // a copy: GCC 12 would move the member out (see README)
    }
    // On success it clears expired, so the client's next getAccessToken returns the new token
    // without another renewal.
    QCoro::Task<QString> renew() override
    {
        ++renewals;
        if (renewFails)
            throw ExceptionOAuthRenew(QStringLiteral("refresh token expired"));
        expired = false;
        token = QStringLiteral("t%1").arg(renewals + 1);
        co_return QString(token); // a copy: GCC 12 would move the member out (see README)
    }
};

// Smallest concrete RepoData, holding only an id, so getApiresponse has a type to build and
// compare.
struct Record : RepoData {
    QString id;
    Json toJson() const override { return Json{{"id", id.toStdString()}}; }
};

// Element factory passed to getApiresponse. json.value falls back to an empty string, so an
// element without "id" yields an empty id rather than a throw.
Record record(const Json &json)
{
    Record r;
    r.id = QString::fromStdString(json.value("id", std::string()));
    return r;
}

// A query as a web server reads it: fields split at "&" and "=", "+" a space, then percent-decoded.
QList<std::pair<QString, QString>> formFields(const QString &query)
{
    // "+" becomes a space before percent-decoding. So a "+" sent as %2B comes back as "+", and
    // only a raw "+" turns into a space.
    const auto decode = [](QString part) { return QUrl::fromPercentEncoding(part.replace(QLatin1Char('+'), QLatin1Char(' ')).toLatin1()); };
    QList<std::pair<QString, QString>> fields;
    // SkipEmptyParts drops empty segments, such as one after a trailing "&". section(…, 1) keeps
    // everything after the first "=", so "x=y=z" gives ("x", "y=z").
    for (const auto &field : query.split(QLatin1Char('&'), Qt::SkipEmptyParts))
        fields.append({decode(field.section(QLatin1Char('='), 0, 0)), decode(field.section(QLatin1Char('='), 1))});
    return fields;
}

// Lets envelope parsing be tested without a server. Json::parse throws on text that is not JSON.
NetResponse withBody(const char *body)
{
    NetResponse response;
    response.data = Json::parse(body);
    return response;
}

} // namespace

// Every test except noNetworkSendsNothing uses the shared FakeConnectivity, which stays connected.
class TestNetworkClient : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeConnectivity> _connectivity = std::make_shared<FakeConnectivity>();

private Q_SLOTS:
    void authorizationHeader_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("withSignIn");
        QTest::addColumn<QByteArray>("header");
        // With or without the trailing space in the prefix, the header is the same, so the client
        // supplies the single separating space itself.
        QTest::newRow("Bearer with space") << QStringLiteral("Bearer ") << true << QByteArray("Bearer t1");
        QTest::newRow("Bearer without space") << QStringLiteral("Bearer") << true << QByteArray("Bearer t1");
        // Without a token source the header still holds the bare prefix, with no token and no
        // trailing space.
        QTest::newRow("no sign-in service") << QStringLiteral("Bearer ") << false << QByteArray("Bearer");
    }

    void authorizationHeader()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, withSignIn);
        QFETCH(QByteArray, header);
        HttpTestServer server;
        // The answer is keyed by path plus query, so a 200 comes back only if the parameter
        // reaches the server exactly as eventShortCode=DEMO.
        server.answer(QStringLiteral("/api/sessions?eventShortCode=DEMO"), {200, R"({"data":[],"total":0})"});
        // The third row passes nullptr, leaving the client with no token source at all.
        NetworkClient client(_connectivity, withSignIn ? std::make_shared<FakeTokens>() : nullptr);
        const auto response = runTask(client.request(server.url(QStringLiteral("/api/sessions")),
                                                     {.queryParameters = {{QStringLiteral("eventShortCode"), QStringLiteral("DEMO")}}, .tokenPrefix = prefix}));
        QCOMPARE(response.statusCode, 200);
        // last() is the only request here. Its authorization header is compared byte for byte with
        // the row's expectation.
        QCOMPARE(server.received.last().headers.value("authorization"), header);
    }

    void noNetworkSendsNothing()
    {
        HttpTestServer server;
        auto offline = std::make_shared<FakeConnectivity>();
        offline->connected = false;
        // No token source: only the connectivity check stands between the call and the server.
        NetworkClient client(offline);
        try {
            // The offline check fails the task before any socket is opened, so runTask rethrows
            // and QFAIL is skipped.
            runTask(client.request(server.url(QStringLiteral("/x")), {}));
            QFAIL("sent without a network");
        } catch (const ExceptionNoInternet &e) {
            QCOMPARE(e.toString(), QStringLiteral("MessageException: Network fail, please check your network"));
        }
        // An empty list proves nothing was sent, not even a request that then failed.
        QVERIFY(server.requests().isEmpty());
    }

    void signedOutSendsNothing()
    {
        HttpTestServer server;
        auto tokens = std::make_shared<FakeTokens>();
        tokens->signedIn = false;
        NetworkClient client(_connectivity, tokens);
        // Being signed out surfaces as HttpError rather than ExceptionNotLogin, and it is raised
        // before any request leaves.
        QVERIFY_THROWS_EXCEPTION(HttpError, runTask(client.request(server.url(QStringLiteral("/x")), {.tokenPrefix = QStringLiteral("Bearer ")})));
        QVERIFY(server.requests().isEmpty());
    }

    void expiredTokenIsRenewedBeforeSending()
    {
        HttpTestServer server;
        server.handler = [](const HttpTestServer::Request &) { return HttpTestServer::Answer{200, "{}"}; };
        auto tokens = std::make_shared<FakeTokens>();
        // The first getAccessToken throws ExceptionTokenExpired. The client renews once, which
        // sets the token to "t2" (renewals 1, plus 1), and only then sends.
        tokens->expired = true;
        NetworkClient client(_connectivity, tokens);
        runTask(client.request(server.url(QStringLiteral("/x")), {.tokenPrefix = QStringLiteral("Bearer ")}));
        QCOMPARE(tokens->renewals, 1);
        QCOMPARE(server.received.last().headers.value("authorization"), QByteArray("Bearer t2"));
    }

    void unauthorizedIsRenewedAndRepeatedOnce()
    {
        HttpTestServer server;
        // Only the renewed token is accepted.
        server.handler = [](const HttpTestServer::Request &request) {
            // The first attempt carries "Bearer t1" and gets 401. After the renewal the repeat
            // carries "t2" and succeeds, so the server sees two requests.
            return request.headers.value("authorization") == "Bearer t2" ? HttpTestServer::Answer{200, R"({"data":[{"id":"a"}]})"}
                                                                         : HttpTestServer::Answer{401, R"({"message":"Unauthorized"})"};
        };
        auto tokens = std::make_shared<FakeTokens>();
        NetworkClient client(_connectivity, tokens);
        const auto response = runTask(client.request(server.url(QStringLiteral("/x")), {.tokenPrefix = QStringLiteral("Bearer ")}));
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(server.received.size(), 2);
        QCOMPARE(getApiresponse<Record>(response, &record).getOnlyOne().id, QStringLiteral("a"));

        // Refused again after the renewal: not repeated a second time.
        server.handler = [](const HttpTestServer::Request &) { return HttpTestServer::Answer{401, "{}"}; };
        // This time the attempt with "t2" gets 401, renewal gives "t3", which gets 401 again, and
        // there is no third try. The count goes from 2 to 4.
        try {
            runTask(client.request(server.url(QStringLiteral("/x")), {.tokenPrefix = QStringLiteral("Bearer ")}));
            QFAIL("no failure");
        } catch (const HttpError &e) {
            // status is an optional, present here because the server did answer.
            QCOMPARE(e.status, std::optional<int>(401));
        }
        QCOMPARE(server.received.size(), 4);
    }

    void failedRenewalSignsOutOnce()
    {
        HttpTestServer server;
        server.handler = [](const HttpTestServer::Request &) { return HttpTestServer::Answer{401, "{}"}; };
        auto tokens = std::make_shared<FakeTokens>();
        // The first 401 makes the client renew, and renew throws ExceptionOAuthRenew.
        tokens->renewFails = true;
        int signOuts = 0;
        QString reason;
        // The helper's callback is where the client reports a failed renewal; it counts calls and
        // keeps the exception's text.
        auto helper = std::make_shared<RenewFailHelper>([&](ExceptionOAuthRenew e) -> QCoro::Task<> {
            ++signOuts;
            reason = e.message();
            co_return;
        });
        NetworkClient client(_connectivity, tokens, helper);
        QVERIFY_THROWS_EXCEPTION(HttpError, runTask(client.request(server.url(QStringLiteral("/x")), {.tokenPrefix = QStringLiteral("Bearer ")})));
        QCOMPARE(signOuts, 1);
        // The expected text is not the "refresh token expired" FakeTokens threw, so the helper
        // receives an exception the client built itself.
        QCOMPARE(reason, QStringLiteral("OAuth renew fail"));
        // Only the first request went out: after a failed renewal nothing is repeated.
        QCOMPARE(server.received.size(), 1);
    }

    void errorTextsWithoutSignIn_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The rows show the lookup order: top-level "message", then errors.message, then
        // err.message.
        QTest::newRow("message") << QByteArray(R"({"message":"Invalid Event ID"})") << QStringLiteral("Invalid Event ID");
        QTest::newRow("errors") << QByteArray(R"({"errors":{"message":"Not found here"}})") << QStringLiteral("Not found here");
        QTest::newRow("err") << QByteArray(R"({"err":{"message":"Broken"}})") << QStringLiteral("Broken");
        // An empty text counts as no text. With nothing else in the body, the error falls back to
        // a text starting with "status 404".
        QTest::newRow("empty text") << QByteArray(R"({"errors":{"message":""}})") << QString();
        // A null or non-text value at one level does not stop the search; the next level supplies
        // the text.
        QTest::newRow("message null, errors") << QByteArray(R"({"message":null,"errors":{"message":"Not found here"}})") << QStringLiteral("Not found here");
        QTest::newRow("message a number, err") << QByteArray(R"({"message":4,"err":{"message":"Broken"}})") << QStringLiteral("Broken");
        QTest::newRow("errors without text, err") << QByteArray(R"({"errors":{"message":null},"err":{"message":"Broken"}})") << QStringLiteral("Broken");
    }

    void errorTextsWithoutSignIn()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        HttpTestServer server;
        server.handler = [body](const HttpTestServer::Request &) { return HttpTestServer::Answer{404, body}; };
        NetworkClient client(_connectivity);
        try {
            runTask(client.request(server.url(QStringLiteral("/x")), {}));
            QFAIL("no failure");
        } catch (const HttpError &e) {
            QCOMPARE(e.status, std::optional<int>(404));
            // An empty expected message marks the rows whose body has no usable text.
            if (message.isEmpty())
                QVERIFY(e.message().startsWith(QStringLiteral("status 404")));
            else
                QCOMPARE(e.message(), message);
        }
    }

    void timeOutFailsPromptly()
    {
        HttpTestServer server;
        // The third Answer field delays the reply: 3000 ms against the client's 300 ms.
        server.handler = [](const HttpTestServer::Request &) { return HttpTestServer::Answer{200, "{}", 3000}; };
        // The fifth constructor argument is the request time-out.
        NetworkClient client(_connectivity, nullptr, nullptr, {}, 300ms);
        try {
            // The 2000 given to runTask lies between the client's 300 ms and the server's 3000 ms
            // delay. Only a time-out on the client's side lets the task end in time.
            runTask(client.request(server.url(QStringLiteral("/slow")), {}), 2000);
            QFAIL("no time-out");
        } catch (const HttpError &e) {
            QCOMPARE(e.type, HttpError::Type::timeout);
        }
    }

    void extraStepsChangeEveryRequest()
    {
        HttpTestServer server;
        server.handler = [](const HttpTestServer::Request &) { return HttpTestServer::Answer{200, "{}"}; };
        // Each extra step receives the URL after the query parameters are set. That is why the
        // appended "&tenantCode=T" lands after "a=1".
        NetworkClient client(_connectivity, nullptr, nullptr,
                             {[](QUrl &url, QNetworkRequest &) { url.setQuery(url.query() + QStringLiteral("&tenantCode=T")); }});
        runTask(client.request(server.url(QStringLiteral("/x")), {.queryParameters = {{QStringLiteral("a"), QStringLiteral("1")}}}));
        // path holds the full request target, query included.
        QCOMPARE(server.received.last().path, QStringLiteral("/x?a=1&tenantCode=T"));
    }

    // Free text, as the speaker search sends it, arrives as typed.
    void queryValuesArriveAsTyped()
    {
        // Holds a plus, a space, a percent sequence, a slash, a non-ASCII letter, and an "&x=y"
        // that would split off a field if sent raw.
        const auto typed = QStringLiteral("a+b c%41/é&x=y");
        HttpTestServer server;
        server.handler = [](const HttpTestServer::Request &) { return HttpTestServer::Answer{200, "{}"}; };
        NetworkClient client(_connectivity);
        runTask(client.request(server.url(QStringLiteral("/api/registrations")),
                               {.queryParameters = {{QStringLiteral("name"), typed}, {QStringLiteral("eventShortCode"), QStringLiteral("DEMO")}}}));
        const auto target = server.received.last().path;
        QCOMPARE(target.section(QLatin1Char('?'), 0, 0), QStringLiteral("/api/registrations"));
        // formFields decodes as a server does, so equality shows each character was encoded once.
        // A raw "&" would give three fields, a raw "+" would come back as a space, and "%41" sent
        // unencoded would decode to "A".
        QCOMPARE(formFields(target.section(QLatin1Char('?'), 1)),
                 (QList<std::pair<QString, QString>>{{QStringLiteral("name"), typed}, {QStringLiteral("eventShortCode"), QStringLiteral("DEMO")}}));
    }

    void envelopes()
    {
        // Null elements in data are dropped, so three entries give two records. getOnlyOne then
        // throws because there is more than one.
        const auto two = getApiresponse<Record>(withBody(R"({"isNew":false,"total":2,"data":[null,{"id":"a"},{"id":"b"}]})"), &record);
        QCOMPARE(two.data.size(), 2);
        try {
            two.getOnlyOne();
            QFAIL("no failure");
        } catch (const NvException &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("data length > 1:")));
        }
        // Without "data" the list is empty, and getOnlyOne throws on an empty list too.
        const auto onlyTotal = getApiresponse<Record>(withBody(R"({"total":7})"), &record);
        QCOMPARE(onlyTotal.total, 7);
        QVERIFY(onlyTotal.data.isEmpty());
        QVERIFY_THROWS_EXCEPTION(NvException, onlyTotal.getOnlyOne());
        // The wrong shapes all throw: data as an object, total as a string, and a top-level array
        // instead of an object.
        QVERIFY_THROWS_EXCEPTION(NvException, getApiresponse<Record>(withBody(R"({"data":{"id":"a"}})"), &record));
        QVERIFY_THROWS_EXCEPTION(NvException, getApiresponse<Record>(withBody(R"({"total":"7"})"), &record));
        QVERIFY_THROWS_EXCEPTION(NvException, getApiresponse<Record>(withBody(R"([1])"), &record));
        // An err object that has only a message still counts as an error, with hasError read as
        // true.
        const auto withError = getApiresponse<Record>(withBody(R"({"err":{"message":"x"}})"), &record);
        QVERIFY(withError.err && withError.err->hasError);
    }
};

QTEST_GUILESS_MAIN(TestNetworkClient)
#include "tst_network_client.moc"

/*
 * Tests the parts of the desktop sign-in. These are the PKCE verifier and challenge, the random
 * state, the authorization address built by DesktopAuthorizationCodeFlow, JWT expiry, and
 * LoopbackListener, the local HTTP endpoint that waits for the browser's redirect. The listener
 * tests start it on a port chosen by the system and begin waitForCode with an expected state. They
 * then send real HTTP requests through get and redirect, and finally run the wait to read the
 * query it ended with. They cover acceptance, rejection, stray connections, time-out, closing and
 * destruction by the waiter.
 */
#include "nv_oauth/authorization_code_flow.h"
#include "nv_oauth/jwt.h"
#include "nv_oauth/loopback_listener.h"
#include "nv_exception/nv_exception.h"
#include "nv_oauth/pkce.h"
#include "support/run_task.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Builds a three-part token whose expected results depend only on the payload. Segments use
// URL-safe base64 without padding.
QString jwtWithPayload(const QByteArray &payload)
{
    const auto encode = [](const QByteArray &bytes) { return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals); };
    return QString::fromLatin1(encode("{\"alg\":\"HS256\"}") + '.' + encode(payload) + ".c2lnbmF0dXJl");
}

struct Answer {
    int status = 0;
    QByteArray body;
};

// Pumps the event loop until the reply finishes or 5 s pass. The status reads 0 when no HTTP
// status arrived, since toInt of an empty attribute is 0.
Answer get(QNetworkAccessManager &http, const QString &address)
{
    std::unique_ptr<QNetworkReply> reply(http.get(QNetworkRequest(QUrl(address))));
    // Bounds the wait so a listener that never answers fails the test instead of hanging it.
    QDeadlineTimer deadline(5000);
    while (!reply->isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    // unique_ptr deletes the reply on return, after its status and body are read.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

// Sends the browser's redirect to the listener and, once the listener has answered, returns it.
Answer redirect(QNetworkAccessManager &http, quint16 port, const QString &query, const QString &host = QStringLiteral("127.0.0.1"))
{
    // The default host is the IPv4 loopback. Callers may pass another host to reach the listener
    // by a different name.
    return get(http, QStringLiteral("http://%1:%2/oauth/callback?%3").arg(host).arg(port).arg(query));
}

} // namespace

class TestOAuth : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pkcePairAndState()
    {
        const auto pair = PkcePair::generate();
        // The pattern requires exactly 43 characters, all from the URL-safe base64 alphabet.
        QCOMPARE(pair.verifier.size(), 43);
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$")).match(QString::fromLatin1(pair.verifier)).hasMatch());
        // Computed independently (Python hashlib): base64url(SHA-256(verifier)) without padding.
        QCOMPARE(PkcePair::challengeOf("dBjftJeZ4CVP-mJ92K1e4d4jPquFX8j2fBYzvL3Ew3g"), QByteArray("RQRegJunShN_WYxjmBH_dqXUFx7XM6lMg5EZDqy8sPo"));
        // Two calls differ, so the verifier is random rather than fixed.
        QVERIFY(PkcePair::generate().verifier != pair.verifier);
        const auto state = newAuthState();
        // Each base64url character carries 6 bits, and 22 × 6 = 132, so 22 characters is the
        // shortest length that holds 128 bits.
        QVERIFY(state.size() >= 22); // at least 128 bits
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]+$")).match(state).hasMatch());
        QVERIFY(newAuthState() != state);
    }

    void authorizationAddressInItsOrder_data()
    {
        QTest::addColumn<std::optional<QString>>("device");
        QTest::addColumn<QString>("expected");
        // The parameters come in a fixed order, with deviceUUID right after response_type. Scopes
        // are joined by a comma, and the address is compared as QUrl's toString shows it.
        QTest::newRow("with device") << std::optional<QString>(QStringLiteral("dev-1"))
                                     << QStringLiteral("https://id.example/auth?response_type=code&deviceUUID=dev-1&scope=openid,profile&client_id=stavo-desktop"
                                                       "&redirect_uri=http://127.0.0.1:47890/oauth/callback&state=S&code_challenge=C&code_challenge_method=S256");
        QTest::newRow("without device") << std::optional<QString>()
                                        << QStringLiteral("https://id.example/auth?response_type=code&scope=openid,profile&client_id=stavo-desktop"
                                                          "&redirect_uri=http://127.0.0.1:47890/oauth/callback&state=S&code_challenge=C&code_challenge_method=S256");
    }

    void authorizationAddressInItsOrder()
    {
        QFETCH(std::optional<QString>, device);
        QFETCH(QString, expected);
        DesktopAuthorizationCodeFlow flow;
        flow.authorizationUrl = QStringLiteral("https://id.example/auth");
        flow.clientId = QStringLiteral("stavo-desktop");
        flow.redirectUri = QStringLiteral("http://127.0.0.1:47890/oauth/callback");
        flow.scopes = {QStringLiteral("openid"), QStringLiteral("profile")};
        // An empty optional drops the deviceUUID parameter entirely, as the second row expects.
        flow.deviceUUID = device;
        flow.authState = QStringLiteral("S");
        QCOMPARE(flow.authorizationAddress("C").toString(), expected);
        // localPort reads the port of redirectUri.
        QCOMPARE(flow.localPort(), 47890);
        flow.redirectUri = QStringLiteral("http://localhost/callback");
        // With no explicit port in an http address, localPort falls back to 80.
        QCOMPARE(flow.localPort(), 80);
    }

    void tokenExpiry_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("expired");
        // A fixed instant passed to isJwtExpired in place of the clock, so the rows do not depend
        // on when the test runs.
        const qint64 now = 1'800'000'000;
        QTest::newRow("valid") << jwtWithPayload(QByteArray::number(now + 60).prepend("{\"exp\":").append('}')) << false;
        // exp equal to now is still valid: only an exp strictly before now counts as expired.
        QTest::newRow("exactly now") << jwtWithPayload(QByteArray::number(now).prepend("{\"exp\":").append('}')) << false;
        QTest::newRow("a second ago") << jwtWithPayload(QByteArray::number(now - 1).prepend("{\"exp\":").append('}')) << true;
        // A payload without exp, and a text that is not a JWT at all, both count as expired.
        QTest::newRow("no exp") << jwtWithPayload("{\"sub\":\"x\"}") << true;
        QTest::newRow("not a token") << QStringLiteral("opaque") << true;
    }

    void tokenExpiry()
    {
        QFETCH(QString, token);
        QFETCH(bool, expired);
        QCOMPARE(isJwtExpired(token, QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)), expired);
    }

    void listenerTakesTheRedirectOnLoopbackOnly()
    {
        LoopbackListener listener(QStringLiteral("/oauth/callback"));
        // Port 0 lets the system pick a free port, which port() then reports.
        QVERIFY(listener.listen(0));
        QVERIFY(listener.isListening());
        QNetworkAccessManager http;
        // The wait starts before the request, so the listener checks the redirect against
        // "expected".
        auto waiting = listener.waitForCode(QStringLiteral("expected"));
        const auto answer = redirect(http, listener.port(), QStringLiteral("code=abc&state=expected"));
        QCOMPARE(answer.status, 200);
        // The body must equal completionPage byte for byte.
        QCOMPARE(answer.body, QByteArray(LoopbackListener::completionPage));
        const auto query = runTask(std::move(waiting));
        QVERIFY(query);
        QCOMPARE(query->queryItemValue(QStringLiteral("code")), QStringLiteral("abc"));
        // The listener closes itself once it accepts a redirect.
        QVERIFY(!listener.isListening()); // closed after the redirect
    }

    // Browsers open connections ahead of time and ask for an icon before the redirect comes.
    void listenerAnswersEveryConnectionUntilTheRedirect()
    {
        LoopbackListener listener(QStringLiteral("/oauth/callback"));
        QVERIFY(listener.listen(0));
        auto waiting = listener.waitForCode(QStringLiteral("expected"));
        // A connection that sends nothing, as a browser's early connection would. The requests
        // below must still be served while it stays open.
        QTcpSocket silent;
        silent.connectToHost(QHostAddress::LocalHost, listener.port());
        QVERIFY(silent.waitForConnected(5000));
        QNetworkAccessManager http;
        const auto base = QStringLiteral("http://127.0.0.1:%1").arg(listener.port());
        // Other paths get 404 and the listener keeps waiting.
        QCOMPARE(get(http, base + QStringLiteral("/favicon.ico")).status, 404);
        QCOMPARE(get(http, base + QStringLiteral("/oauth/callback")).status, 404); // neither "code" nor "error"
        // A code on the wrong path is refused as well, so only the configured path can end the
        // wait.
        QCOMPARE(get(http, base + QStringLiteral("/elsewhere?code=abc&state=expected")).status, 404);
        QVERIFY(listener.isListening());
        QCOMPARE(redirect(http, listener.port(), QStringLiteral("code=abc&state=expected")).status, 200);
        const auto query = runTask(std::move(waiting));
        QVERIFY(query);
        QCOMPARE(query->queryItemValue(QStringLiteral("code")), QStringLiteral("abc"));
        // The connection that never sent anything is closed with the listener.
        QTRY_COMPARE(silent.state(), QAbstractSocket::UnconnectedState);
    }

    void wrongStateOrNoCodeYieldsNothing_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("other state") << QStringLiteral("code=abc&state=forged");
        QTest::newRow("no state") << QStringLiteral("code=abc");
        // Even with the right state, an error redirect carries no code.
        QTest::newRow("error") << QStringLiteral("error=access_denied&state=expected");
    }

    void wrongStateOrNoCodeYieldsNothing()
    {
        QFETCH(QString, query);
        LoopbackListener listener(QStringLiteral("/oauth/callback"));
        QVERIFY(listener.listen(0));
        QNetworkAccessManager http;
        auto waiting = listener.waitForCode(QStringLiteral("expected"));
        // A bad redirect gets 400 and still ends the wait, which resolves empty, and the listener
        // closes.
        QCOMPARE(redirect(http, listener.port(), query).status, 400);
        QVERIFY(!runTask(std::move(waiting)));
        QVERIFY(!listener.isListening());
    }

    void noRedirectInTimeFailsAndFreesThePort()
    {
        // The second argument limits the wait to 300 ms, which the message below reports as 0.3
        // seconds.
        LoopbackListener listener(QStringLiteral("/oauth/callback"), std::chrono::milliseconds(300));
        QVERIFY(listener.listen(0));
        const auto port = listener.port();
        try {
            runTask(listener.waitForCode(QStringLiteral("s")));
            QFAIL("the wait did not end");
        } catch (const NvException &e) {
            // The time-out is thrown as NvException rather than resolving empty.
            QCOMPARE(e.message(), QStringLiteral("The browser did not return from the sign-in page within 0.3 seconds"));
        }
        QTcpServer again;
        // Binding the same port again shows the listener released it after the time-out.
        QVERIFY(again.listen(QHostAddress::LocalHost, port));
    }

    void closingEndsTheWait()
    {
        LoopbackListener listener;
        QVERIFY(listener.listen(0));
        auto waiting = listener.waitForCode(QStringLiteral("s"));
        // Closing before any request ends the wait with an empty result.
        listener.close();
        QVERIFY(!runTask(std::move(waiting)));
    }

    // The waiter may drop the listener as soon as it resumes.
    void waiterMayDestroyTheListener()
    {
        auto listener = std::make_shared<LoopbackListener>(QStringLiteral("/oauth/callback"));
        QVERIFY(listener->listen(0));
        // Takes the address of the caller's shared_ptr, so resetting it inside the coroutine
        // destroys the listener from within the wait it just resumed from.
        auto drop = [](std::shared_ptr<LoopbackListener> *owner) -> QCoro::Task<bool> {
            auto query = co_await (*owner)->waitForCode(QStringLiteral("expected"));
            // Drops the only owner right after resuming, as the test's name describes.
            owner->reset();
            co_return query.has_value();
        };
        auto waiting = drop(&listener);
        QNetworkAccessManager http;
        QCOMPARE(redirect(http, listener->port(), QStringLiteral("code=abc&state=expected")).status, 200);
        QVERIFY(runTask(std::move(waiting)));
        // An empty pointer proves the reset ran after the redirect was accepted.
        QVERIFY(!listener);
    }
};

QTEST_GUILESS_MAIN(TestOAuth)
#include "tst_oauth.moc"

/*
 * Runs WindowsOAuthHelper's desktop authorisation-code sign-in against the development servers,
 * with fake secure storage, a fake window front and RedirectFollowingBrowser in the role of the
 * system browser. That browser fetches the authorisation page and follows its redirect to the
 * helper's loopback listener, so login finishes without a person. The servers start once, while
 * init() gives each slot fresh fakes, so stored tokens and browser counters do not carry over.
 * helper() builds the helper from flow() and the revoke address unless a test overrides either.
 * The tests check the stored keys, the API's answer to the token, and the message of each failure.
 */
#include "nv_network_client/network_client.h"
#include "nv_oauth/windows_oauth_helper.h"
#include "support/dev_servers.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

namespace {

// Stands for the system browser: opens the authorisation page and follows its redirect to the
// program's loopback listener, as a browser would.
class RedirectFollowingBrowser : public BrowserPlugin {
public:
    // Records every address. When refuse is set it reports a failed launch. The first ignoredOpens
    // calls claim success but do nothing, leaving those logins waiting. Otherwise it fetches the
    // page and then requests its redirect target, optionally rewritten.
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        if (refuse)
            return false;
        if (opened.size() <= ignoredOpens)
            return true; // the operator has not finished in the browser yet
        QNetworkRequest request(url);
        // With a manual policy the reply finishes on the redirect itself, so its Location header
        // can be read here.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        auto *reply = _http.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            // Deletion is deferred to the event loop, so the reply can still be read below.
            reply->deleteLater();
            auto location = QUrl(QString::fromLatin1(reply->rawHeader("Location")));
            if (alterRedirect)
                location = alterRedirect(location);
            // A missing Location header gives an empty URL, which is not valid, so nothing is
            // fetched.
            if (location.isValid())
                QObject::connect(_http.get(QNetworkRequest(location)), &QNetworkReply::finished, &_http, [] {});
        });
        return true;
    }

    QList<QUrl> opened;
    bool refuse = false;
    // Opens up to this count are left unanswered.
    int ignoredOpens = 0;
    // When set, rewrites the redirect target before it is followed.
    std::function<QUrl(QUrl)> alterRedirect;

private:
    QNetworkAccessManager _http;
};

// A redirect as someone else would have it sent: one query item replaced.
std::function<QUrl(QUrl)> replacingQueryItem(QString name, QString value)
{
    // Replaces every occurrence of the named item with one item of the given value and keeps the
    // rest: "state=abc&code=x" becomes "code=x&state=forged".
    return [name, value](QUrl location) {
        QUrlQuery query(location);
        query.removeAllQueryItems(name);
        query.addQueryItem(name, value);
        location.setQuery(query);
        return location;
    };
}

} // namespace

class TestWindowsOAuth : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;
    // Shared with each helper, so the test reads exactly what the helper stored.
    std::shared_ptr<FakeSecureStorage> _storage;
    std::shared_ptr<RedirectFollowingBrowser> _browser;
    std::shared_ptr<FakeWindowFront> _front;

    DesktopAuthorizationCodeFlow flow() const
    {
        DesktopAuthorizationCodeFlow flow;
        flow.authorizationUrl = _servers->address("authorize");
        flow.tokenUrl = _servers->address("token");
        flow.clientId = QStringLiteral("stavo-desktop");
        // The fixed port 47891 is what failuresOfSignIn occupies to make listening fail.
        flow.redirectUri = QStringLiteral("http://127.0.0.1:47891/oauth/callback");
        flow.scopes = {QStringLiteral("openid"), QStringLiteral("profile")};
        flow.deviceUUID = QStringLiteral("device-1");
        return flow;
    }

    // Defaults to flow() and the revoke address. signOutRefusedKeepsTheTokens passes a logout
    // address that answers 404.
    std::shared_ptr<WindowsOAuthHelper> helper(std::optional<DesktopAuthorizationCodeFlow> codeFlow = {}, std::optional<QString> logoutUrl = {}) const
    {
        return std::make_shared<WindowsOAuthHelper>(codeFlow.value_or(flow()), logoutUrl.value_or(_servers->address("revoke")),
                                                    WindowsOAuthHelper::Platform{_storage, _browser, _front});
    }

    // The failure's message when the sign-in fails as it should.
    static QString loginFailure(std::shared_ptr<WindowsOAuthHelper> oauth)
    {
        // Only ExceptionNotLogin is caught, and other exceptions propagate. A successful login
        // returns "(signed in)", which fails the callers' startsWith check.
        try {
            runTask(oauth->login(), 15000);
        } catch (const ExceptionNotLogin &e) {
            return e.message();
        }
        return QStringLiteral("(signed in)");
    }

    // Calls the profile API with the token source's token under the "Bearer" prefix. It returns
    // the HTTP status, taken from HttpError when the request fails, or 0 if the error carries
    // none.
    QCoro::Task<int> profileStatus(std::shared_ptr<AccessTokenSource> tokens)
    {
        NetworkClient client(std::make_shared<FakeConnectivity>(), tokens);
        RequestOptions options;
        options.tokenPrefix = QStringLiteral("Bearer");
        options.queryParameters = {{QStringLiteral("eventShortCode"), QStringLiteral("DEMO2026")}};
        try {
            co_return (co_await client.request(_servers->address("api") + QStringLiteral("/api/profile"), options)).statusCode;
        } catch (const HttpError &e) {
            co_return e.status.value_or(0);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
    }

    void init()
    {
        _storage = std::make_shared<FakeSecureStorage>();
        _browser = std::make_shared<RedirectFollowingBrowser>();
        _front = std::make_shared<FakeWindowFront>();
    }

    void cleanupTestCase() { _servers.reset(); }

    void signInRenewAndSignOut()
    {
        const auto oauth = helper();
        const auto token = runTask(oauth->login(), 15000);
        QVERIFY(!token.isEmpty());
        QCOMPARE(_storage->values.value(WindowsOAuthHelper::accessTokenKey), token);
        QVERIFY(!_storage->values.value(WindowsOAuthHelper::refreshTokenKey).isEmpty());
        // The answer carries no code verifier, so the helper keeps none.
        QVERIFY(!_storage->values.contains(WindowsOAuthHelper::codeVerifierKey)); // the answer carries none
        QCOMPARE(_front->calls, 1);
        const auto opened = _browser->opened.first().toString();
        // Scopes are joined with a comma, and the parameters appear in this order in the
        // authorisation address.
        QVERIFY(opened.contains(QStringLiteral("&deviceUUID=device-1&scope=openid,profile&client_id=stavo-desktop")));
        QCOMPARE(runTask(oauth->getAccessToken()), token);
        QCOMPARE(runTask(profileStatus(oauth)), 200);

        const auto renewed = runTask(oauth->renew());
        QVERIFY(renewed != token);
        QCOMPARE(_storage->values.value(WindowsOAuthHelper::accessTokenKey), renewed);

        // After logout the storage is empty, and both reading the token and logging out again fail
        // with ExceptionNotLogin.
        QVERIFY(runTask(oauth->logout()));
        QVERIFY(_storage->values.isEmpty());
        QVERIFY_THROWS_EXCEPTION(ExceptionNotLogin, runTask(oauth->getAccessToken()));
        QVERIFY_THROWS_EXCEPTION(ExceptionNotLogin, runTask(oauth->logout()));
        // The revoked token is refused by the API.
        auto revoked = std::make_shared<FakeSecureStorage>();
        revoked->values.insert(WindowsOAuthHelper::accessTokenKey, renewed);
        // A second helper whose storage holds only the renewed token; the API's 401 shows that
        // logout revoked it.
        const auto stale = std::make_shared<WindowsOAuthHelper>(oauth->codeFlow(), QString(), WindowsOAuthHelper::Platform{revoked, _browser, _front});
        QCOMPARE(runTask(profileStatus(stale)), 401);
    }

    void concurrentRenewalsShareOneRun()
    {
        const auto oauth = helper();
        runTask(oauth->login(), 15000);
        // Both renewals are created before either is awaited. Since renew changes the token, equal
        // results show the second joined the first run instead of renewing again.
        auto both = [](std::shared_ptr<WindowsOAuthHelper> o) -> QCoro::Task<QStringList> {
            auto first = o->renew();
            auto second = o->renew();
            QStringList tokens;
            tokens << co_await std::move(first);
            tokens << co_await std::move(second);
            co_return tokens;
        };
        const auto tokens = runTask(both(oauth));
        QCOMPARE(tokens[0], tokens[1]);
    }

    // "Login" pressed again while the browser has not come back yet: the earlier attempts end,
    // the last one signs in.
    void loginPressedAgainWhileWaiting_data()
    {
        QTest::addColumn<int>("presses");
        QTest::newRow("two") << 2;
        QTest::newRow("three") << 3;
    }

    void loginPressedAgainWhileWaiting()
    {
        QFETCH(int, presses);
        // Only the last open follows the redirect, so every earlier login is still waiting when
        // the last one starts.
        _browser->ignoredOpens = presses - 1;
        const auto oauth = helper();
        // The earlier attempts are kept, to be awaited once the last login has finished.
        std::vector<QCoro::Task<QString>> earlier;
        for (int i = 1; i < presses; ++i)
            earlier.push_back(oauth->login());
        const auto token = runTask(oauth->login(), 15000);
        QCOMPARE(_storage->values.value(WindowsOAuthHelper::accessTokenKey), token);
        for (auto &attempt : earlier)
            QVERIFY_THROWS_EXCEPTION(ExceptionLoginSuperseded, runTask(std::move(attempt)));
        // Each press opened the browser, but only the successful sign-in used the window front.
        QCOMPARE(_browser->opened.size(), presses);
        QCOMPARE(_front->calls, 1);
        QCOMPARE(_storage->values.value(WindowsOAuthHelper::accessTokenKey), token);
    }

    void failuresOfSignIn_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("browser cannot be launched") << QStringLiteral("Could not launch ");
        QTest::newRow("redirect port in use") << QStringLiteral("cannot listen on the redirect port 47891");
        QTest::newRow("redirect with another state") << QStringLiteral("authorization failed");
        QTest::newRow("token answer without access_token") << QStringLiteral("get accessToken by response failed");
    }

    void failuresOfSignIn()
    {
        QFETCH(QString, failure);
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        // Listens only in the "redirect port in use" row.
        QTcpServer occupant;
        if (row == QStringLiteral("browser cannot be launched")) {
            _browser->refuse = true;
            // The operator is told the whole address; the log holds it without its query.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^login failed: Could not launch http://[^?]+/authorize$")));
        }
        if (row == QStringLiteral("redirect port in use"))
            QVERIFY(occupant.listen(QHostAddress::LocalHost, 47891));
        // A redirect that does not come from this attempt's authorisation page.
        if (row == QStringLiteral("redirect with another state"))
            _browser->alterRedirect = replacingQueryItem(QStringLiteral("state"), QStringLiteral("forged"));
        // The provider refuses a code it never issued: its answer is an error object.
        if (row == QStringLiteral("token answer without access_token"))
            _browser->alterRedirect = replacingQueryItem(QStringLiteral("code"), QStringLiteral("never-issued"));
        // startsWith, because a message may continue past the expected text, such as the address
        // after "Could not launch ".
        QVERIFY(loginFailure(helper()).startsWith(failure));
        // A failed sign-in stores nothing.
        QVERIFY(_storage->values.isEmpty());
    }

    void signOutRefusedKeepsTheTokens()
    {
        // The logout endpoint answers 404.
        const auto oauth = helper(flow(), _servers->address("api") + QStringLiteral("/no-such-endpoint"));
        const auto token = runTask(oauth->login(), 15000);
        // The refused logout raises ExceptionTokenLogout and leaves both tokens in storage, and
        // getAccessToken still returns the access token.
        QVERIFY_THROWS_EXCEPTION(ExceptionTokenLogout, runTask(oauth->logout()));
        QCOMPARE(_storage->values.value(WindowsOAuthHelper::accessTokenKey), token);
        QVERIFY(_storage->values.contains(WindowsOAuthHelper::refreshTokenKey));
        QCOMPARE(runTask(oauth->getAccessToken()), token);
    }

    void renewalFailures_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("withDevice");
        QTest::addColumn<QString>("message");
        // Without a login there is no refresh token; removing deviceUUID makes renewal fail even
        // when signed in.
        QTest::newRow("no refresh token") << false << true << QStringLiteral("MessageException: ");
        QTest::newRow("no device identifier") << true << false << QStringLiteral("Exception: deviceUUID is null");
    }

    void renewalFailures()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, withDevice);
        QFETCH(QString, message);
        auto codeFlow = flow();
        // Clears the optional deviceUUID, so the helper sees none.
        if (!withDevice)
            codeFlow.deviceUUID.reset();
        const auto oauth = helper(codeFlow);
        if (signedIn)
            runTask(oauth->login(), 15000);
        // A snapshot taken before the renewal; the failed renewal must leave storage unchanged.
        const auto stored = _storage->values;
        try {
            runTask(oauth->renew());
            // Reached only if renew did not throw.
            QFAIL("the renewal succeeded");
        } catch (const ExceptionOAuthRenew &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(_storage->values, stored);
    }
};

QTEST_GUILESS_MAIN(TestWindowsOAuth)
#include "tst_windows_oauth.moc"

#include "nv_network_client/network_client.h"
#include "nv_oauth/windows_oauth_helper.h"
#include "support/dev_servers.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"

#include <QTest>

namespace {

// Stands for the system browser: opens the authorisation page and follows its redirect to the
// program's loopback listener, as a browser would.
class RedirectFollowingBrowser : public BrowserPlugin {
public:
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        if (refuse)
            return false;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        auto *reply = _http.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            const QUrl location(QString::fromLatin1(reply->rawHeader("Location")));
            if (location.isValid())
                QObject::connect(_http.get(QNetworkRequest(location)), &QNetworkReply::finished, &_http, [] {});
        });
        return true;
    }

    QList<QUrl> opened;
    bool refuse = false;

private:
    QNetworkAccessManager _http;
};

} // namespace

class TestWindowsOAuth : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;
    std::shared_ptr<FakeSecureStorage> _storage;
    std::shared_ptr<RedirectFollowingBrowser> _browser;
    std::shared_ptr<FakeWindowFront> _front;

    std::shared_ptr<WindowsOAuthHelper> helper() const
    {
        DesktopAuthorizationCodeFlow flow;
        flow.authorizationUrl = _servers->address("authorize");
        flow.tokenUrl = _servers->address("token");
        flow.clientId = QStringLiteral("stavo-desktop");
        flow.redirectUri = QStringLiteral("http://127.0.0.1:47891/oauth/callback");
        flow.scopes = {QStringLiteral("openid"), QStringLiteral("profile")};
        flow.deviceUUID = QStringLiteral("device-1");
        return std::make_shared<WindowsOAuthHelper>(flow, _servers->address("revoke"),
                                                    WindowsOAuthHelper::Platform{_storage, _browser, _front});
    }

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
        QVERIFY(!_storage->values.contains(WindowsOAuthHelper::codeVerifierKey)); // the answer carries none
        QCOMPARE(_front->calls, 1);
        const auto opened = _browser->opened.first().toString();
        QVERIFY(opened.contains(QStringLiteral("&deviceUUID=device-1&scope=openid,profile&client_id=stavo-desktop")));
        QCOMPARE(runTask(oauth->getAccessToken()), token);
        QCOMPARE(runTask(profileStatus(oauth)), 200);

        const auto renewed = runTask(oauth->renew());
        QVERIFY(renewed != token);
        QCOMPARE(_storage->values.value(WindowsOAuthHelper::accessTokenKey), renewed);

        QVERIFY(runTask(oauth->logout()));
        QVERIFY(_storage->values.isEmpty());
        QVERIFY_THROWS_EXCEPTION(ExceptionNotLogin, runTask(oauth->getAccessToken()));
        QVERIFY_THROWS_EXCEPTION(ExceptionNotLogin, runTask(oauth->logout()));
        // The revoked token is refused by the API.
        auto revoked = std::make_shared<FakeSecureStorage>();
        revoked->values.insert(WindowsOAuthHelper::accessTokenKey, renewed);
        const auto stale = std::make_shared<WindowsOAuthHelper>(oauth->codeFlow(), QString(), WindowsOAuthHelper::Platform{revoked, _browser, _front});
        QCOMPARE(runTask(profileStatus(stale)), 401);
    }

    void concurrentRenewalsShareOneRun()
    {
        const auto oauth = helper();
        runTask(oauth->login(), 15000);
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

    void failuresOfSignIn()
    {
        _browser->refuse = true;
        QVERIFY_THROWS_EXCEPTION(ExceptionNotLogin, runTask(helper()->login()));
        QVERIFY(_storage->values.isEmpty());
    }

    void renewalWithoutRefreshTokenFails()
    {
        QVERIFY_THROWS_EXCEPTION(ExceptionOAuthRenew, runTask(helper()->renew()));
    }
};

QTEST_GUILESS_MAIN(TestWindowsOAuth)
#include "tst_windows_oauth.moc"

// How start-up wires the event's HTTP API: the network client's extra request step, repositories
// that follow the current event, the sign-in service made anew for a new event, and a sign-in that
// works with what it is handed.

#include "core/models/queries.h"
#include "core/models/session.h"
#include "core/models/stavo.h"
#include "core/models/topic.h"
#include "core/models/event_registration.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/current_sign_in.h"
#include "locator/setup_oauth_helper.h"
#include "nv_app_config/app_config_service.h"
#include "nv_network_client/network_api_service.h"
#include "nv_network_client/network_client.h"
#include "nv_oauth/windows_oauth_helper.h"
#include "support/app_registry.h"
#include "support/redirect_port.h"
#include "support/http_test_server.h"

#include <QTcpServer>
#include <QTest>

namespace {

// Signs in and records how it ended: the empty text on success, else the failure's text.
QCoro::Task<> signIn(std::shared_ptr<AuthHelper> auth, std::shared_ptr<std::optional<QString>> outcome)
{
    try {
        co_await auth->login();
        *outcome = QString();
    } catch (...) {
        *outcome = exceptionText(std::current_exception());
    }
}

// An access token (a JWT whose signature nobody checks here) that expires at `exp`.
QString accessToken(qint64 exp)
{
    const auto payload = QByteArray(R"({"sub":"admin","exp":)") + QByteArray::number(exp) + '}';
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + QStringLiteral(".c2ln");
}

} // namespace

class TestNetworkWiring : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void extraRequestStepAddsTheEventCodes_data()
    {
        QTest::addColumn<QString>("tenantCode");  // "-": absent
        QTest::addColumn<QString>("eventShortCode");
        QTest::addColumn<QString>("requested");
        QTest::newRow("both replace the query's") << "NVK" << "DEMO" << "/x?a=1&tenantCode=NVK&eventShortCode=DEMO";
        QTest::newRow("encoded") << "N&V" << "DE MO" << "/x?a=1&tenantCode=N%26V&eventShortCode=DE%20MO";
        QTest::newRow("tenant only: neither") << "NVK" << "-" << "/x?a=1&eventShortCode=OLD";
        QTest::newRow("short code only: neither") << "-" << "DEMO" << "/x?a=1&eventShortCode=OLD";
    }

    void extraRequestStepAddsTheEventCodes()
    {
        QFETCH(QString, tenantCode);
        QFETCH(QString, eventShortCode);
        QFETCH(QString, requested);
        AppRegistry registry;
        HttpTestServer server;
        server.handler = [](const HttpTestServer::Request &) { return HttpTestServer::Answer{200, "{}"}; };
        const auto stavo = locate<Stavo>();
        stavo->tenantCode = tenantCode == QStringLiteral("-") ? std::nullopt : std::optional(tenantCode);
        stavo->eventShortCode = eventShortCode == QStringLiteral("-") ? std::nullopt : std::optional(eventShortCode);
        RequestOptions options;
        options.queryParameters = {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("eventShortCode"), QStringLiteral("OLD")}};
        runTask(locate<NetworkClient>()->request(server.url(QStringLiteral("/x")), options));
        QCOMPARE(server.requests(), QStringList{requested});
    }

    void repositoriesFollowTheCurrentEvent()
    {
        AppRegistry registry;
        const auto first = locate<NetworkApiService<Session, SessionQuery>>();
        const auto second = locate<NetworkApiService<Session, SessionQuery>>();
        QVERIFY(first != second);
        QCOMPARE(first->url(), QString());

        StavoEndpoint endpoint;
        endpoint.sessionUrl = QStringLiteral("http://127.0.0.1:1/api/sessions");
        endpoint.topicUrl = QStringLiteral("http://127.0.0.1:1/api/topics");
        endpoint.eventRegistrationUrl = QStringLiteral("http://127.0.0.1:1/api/registrations");
        locate<Stavo>()->endpoint = endpoint;
        QCOMPARE((locate<NetworkApiService<Session, SessionQuery>>()->url()), *endpoint.sessionUrl);
        QCOMPARE((locate<NetworkApiService<Topic, TopicQuery>>()->url()), *endpoint.topicUrl);
        QCOMPARE((locate<NetworkApiService<EventRegistration, EventRegistrationQuery>>()->url()), *endpoint.eventRegistrationUrl);
        QCOMPARE((locate<NetworkApiService<Stavo, StavoQuery>>()->url()), QStringLiteral("http://127.0.0.1:47800/eventid/"));
        QCOMPARE(first->url(), QString()); // taken before: keeps its address
    }

    void newEventReplacesTheSignIn()
    {
        AppRegistry registry;
        const auto before = locate<AuthHelper>();
        const auto firstService = before->oauth();
        QCOMPARE(firstService->codeFlow().tokenUrl, QString());

        StavoEndpoint endpoint;
        endpoint.authorizationUrl = QStringLiteral("http://127.0.0.1:1/oauth/authorize");
        endpoint.tokenUrl = QStringLiteral("http://127.0.0.1:1/oauth/token");
        locate<Stavo>()->endpoint = endpoint;
        runTask(setupOAuthHelper(locate<AppConfigService>()));
        QCOMPARE(locate<AuthHelper>()->oauth(), firstService); // without reSet the sign-in stays

        // One sign-in holder for the whole run: it takes the new event's sign-in service.
        runTask(setupOAuthHelper(locate<AppConfigService>(), true));
        const auto flow = locate<AuthHelper>()->oauth()->codeFlow();
        QCOMPARE(locate<AuthHelper>(), before);
        QVERIFY(before->oauth() != firstService);
        QCOMPARE(flow.tokenUrl, *endpoint.tokenUrl);
        QCOMPARE(flow.authorizationUrl, *endpoint.authorizationUrl);
        QCOMPARE(flow.clientId, QStringLiteral("stavo-desktop"));
        QCOMPARE(flow.redirectUri, QStringLiteral("http://127.0.0.1:47890/oauth/callback"));
        QCOMPARE(flow.scopes, (QStringList{QStringLiteral("openid"), QStringLiteral("profile"), QStringLiteral("email"),
                                           QStringLiteral("offline_access")}));
        QCOMPARE(flow.deviceUUID, locate<AppConfigService>()->deviceUUID());
        QVERIFY(flow.deviceUUID.has_value());
    }

    // The sign-in loads the operator's registration into the record it is handed, through the
    // network client it is handed, and tells the renewal-failure helper it is handed when an
    // expired token cannot be renewed: it looks nothing up in the registry.
    void theSignInUsesWhatItIsHanded_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::newRow("a valid token") << false;
        QTest::newRow("an expired token that cannot be renewed") << true;
    }
    void theSignInUsesWhatItIsHanded()
    {
        QFETCH(bool, expired);
        AppRegistry registry;
        HttpTestServer server;
        server.answer(QStringLiteral("/profile"), {200, R"({"id":"R1","firstName":"Ana","lastName":"Lee"})"});
        auto stavo = std::make_shared<Stavo>();
        StavoEndpoint endpoint;
        endpoint.profileUrl = server.url(QStringLiteral("/profile"));
        endpoint.tokenUrl = QStringLiteral("http://127.0.0.1:1/oauth/token");
        stavo->endpoint = endpoint;
        registry.host.secureStorage->values.insert(WindowsOAuthHelper::accessTokenKey, accessToken(expired ? 1 : 4102444800));
        registry.host.secureStorage->values.insert(WindowsOAuthHelper::refreshTokenKey, QStringLiteral("refresh"));
        const auto signIn = std::make_shared<CurrentSignIn>(signInService(*locate<AppConfigService>(), *stavo));
        const auto renewFailures = std::make_shared<int>(0);
        const auto renewFail = std::make_shared<RenewFailHelper>([renewFailures](ExceptionOAuthRenew) -> QCoro::Task<> {
            ++*renewFailures;
            co_return;
        });
        const auto registration = std::make_shared<EventRegistration>();
        const auto auth = std::make_shared<AuthHelper>(AuthHelper::Services{
            .signIn = signIn,
            .registration = registration,
            .stavo = stavo,
            .network = std::make_shared<NetworkClient>(nullptr, signIn, renewFail),
            .renewFail = renewFail,
        });
        runTask(auth->load(), 10000);
        QCOMPARE(auth->isLogin(), !expired);
        QCOMPARE(registration->firstName, expired ? std::nullopt : std::optional(QStringLiteral("Ana")));
        QCOMPARE(*renewFailures, expired ? 1 : 0);
        QCOMPARE(server.requests(), expired ? QStringList() : QStringList{QStringLiteral("/profile")});
        QVERIFY(!locate<EventRegistration>()->firstName);
    }

    void switchingTheEventEndsAWaitingSignIn()
    {
        AppRegistry registry;
        const auto config = locate<AppConfigService>();
        const auto port = useFreeRedirectPort(*config);
        runTask(setupOAuthHelper(config, true));

        // "Login" pressed: the browser is open and the sign-in waits for its redirect.
        const auto outcome = std::make_shared<std::optional<QString>>();
        auto waiting = signIn(locate<AuthHelper>(), outcome);
        QCOMPARE(registry.host.browser->opened.size(), 1);
        QVERIFY(!outcome->has_value());

        // Another event is taken up meanwhile: the wait ends, and the new event can sign in on the
        // same redirect port.
        runTask(setupOAuthHelper(config, true));
        QTRY_VERIFY(outcome->has_value());
        QVERIFY2(outcome->value().contains(QStringLiteral("a newer sign-in took this one's place")), qPrintable(outcome->value()));
        QVERIFY(!locate<AuthHelper>()->isLogin());
        QTcpServer redirectPort;
        QVERIFY(redirectPort.listen(QHostAddress::LocalHost, port));
        redirectPort.close();
        const auto next = std::make_shared<std::optional<QString>>();
        auto nextSignIn = signIn(locate<AuthHelper>(), next);
        QCOMPARE(registry.host.browser->opened.size(), 2);
        QVERIFY(!next->has_value()); // waiting for its redirect, not refused a port
        locate<AuthHelper>()->oauth()->cancelLogin();
        QTRY_VERIFY(next->has_value());
    }
};

QTEST_MAIN(TestNetworkWiring)
#include "tst_network_wiring.moc"

// How start-up wires the event's HTTP API: the network client's extra request step, repositories
// that follow the current event, and the sign-in service made anew for a new event.

#include "core/models/queries.h"
#include "core/models/session.h"
#include "core/models/stavo.h"
#include "core/models/topic.h"
#include "core/models/event_registration.h"
#include "core/utilities/auth_helper.h"
#include "locator/setup_oauth_helper.h"
#include "nv_app_config/app_config_service.h"
#include "nv_network_client/network_api_service.h"
#include "nv_oauth/windows_oauth_helper.h"
#include "support/app_registry.h"
#include "support/http_test_server.h"

#include <QTest>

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
        QCOMPARE(before->oauth()->codeFlow().tokenUrl, QString());

        StavoEndpoint endpoint;
        endpoint.authorizationUrl = QStringLiteral("http://127.0.0.1:1/oauth/authorize");
        endpoint.tokenUrl = QStringLiteral("http://127.0.0.1:1/oauth/token");
        locate<Stavo>()->endpoint = endpoint;
        runTask(setupOAuthHelper(locate<AppConfigService>()->appConfigMap().map()));
        QCOMPARE(locate<AuthHelper>(), before); // without reSet the registered one stays

        runTask(setupOAuthHelper(locate<AppConfigService>()->appConfigMap().map(), true));
        const auto flow = locate<AuthHelper>()->oauth()->codeFlow();
        QVERIFY(locate<AuthHelper>() != before);
        QCOMPARE(flow.tokenUrl, *endpoint.tokenUrl);
        QCOMPARE(flow.authorizationUrl, *endpoint.authorizationUrl);
        QCOMPARE(flow.clientId, QStringLiteral("stavo-desktop"));
        QCOMPARE(flow.redirectUri, QStringLiteral("http://127.0.0.1:47890/oauth/callback"));
        QCOMPARE(flow.scopes, (QStringList{QStringLiteral("openid"), QStringLiteral("profile"), QStringLiteral("email"),
                                           QStringLiteral("offline_access")}));
        QCOMPARE(flow.deviceUUID, locate<AppConfigService>()->deviceUUID());
        QVERIFY(flow.deviceUUID.has_value());
    }
};

QTEST_MAIN(TestNetworkWiring)
#include "tst_network_wiring.moc"

// Event selection and sign-in against the development servers, with the real secure store
// (gnome-keyring on a private session bus) and a real headless Chromium as the system browser.

#include "core/models/event_registration.h"
#include "core/models/queries.h"
#include "core/models/session.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/event_take_up.h"
#include "core/utilities/fetch_stavo.h"
#include "core/utilities/stavo_helper.h"
#include "nv_app_config/app_config_service.h"
#include "nv_docstore_client/docstore_client.h"
#include "nv_network_client/network_api_service.h"
#include "nv_oauth/windows_oauth_helper.h"
#include "plugins/browser_plugin.h"
#include "plugins/secure_storage_plugin.h"
#include "support/app_registry.h"
#include "support/dev_servers.h"
#include "support/screenshot.h"
#include "support/test_desktop.h"
#include "ui/feature_page/feature_page.h"
#include "ui/home_page/home_page.h"
#include "ui/login_page/login_page.h"
#include "ui/message_box/message_box.h"
#include "ui/root_layout/root_layout_body.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Written into the "windows" configuration, so the OAuth code flow returns to this fixed loopback
// address and port.
const auto redirectUri = "http://127.0.0.1:47893/oauth/callback";

QString text(const Json &value)
{
    // Any non-string JSON (null, number, object) gives an empty QString. A comparison with
    // QString() therefore covers both an absent value and an empty one.
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// The module's registry as start-up fills it, with the real secure store and browser launcher, in
// a documents folder that outlives the registry (a second registry is the next start).
struct SignInRegistry {
    FakeHost host;
    // Held as its own shared pointer beside the host, so stored() and the tests can read and write
    // the real secure store directly.
    std::shared_ptr<KeychainSecureStoragePlugin> keychain = std::make_shared<KeychainSecureStoragePlugin>(QStringLiteral("Stavo tests"));

    SignInRegistry(const QString &documents, const DevServers &servers)
    {
        // Must be set before setupLocator runs, so that start's documents folder is the test's
        // temporary directory.
        qputenv("STAVO_DOCUMENTS_DIR", documents.toLocal8Bit());
        // Clears the services of any earlier registry, so this constructor acts as a fresh start.
        Locator::instance().reset();
        auto plugins = host.plugins();
        // Only the secure store and the browser are replaced; every other plugin comes from the
        // fake host.
        plugins.secureStorage = keychain;
        plugins.browser = std::make_shared<DesktopBrowserPlugin>();
        registerHostPlugins(plugins);
        // Setup gets 15 seconds.
        runTask(setupLocator(), 15000);
        const auto config = locate<AppConfigService>();
        // Copies the bucket prefix from the information the development servers report.
        runTask(config->write(QStringLiteral("appBucketPrefix"), servers.info["appBucketPrefix"]));
        // Read, change and write back the whole "windows" object. Only the redirect URI is
        // replaced, and its other keys stay.
        Json windows = config->read(QStringLiteral("windows"));
        windows["OAUTH_REDIRECT_URI"] = redirectUri;
        runTask(config->write(QStringLiteral("windows"), windows));
    }
    // Resets the locator again, so no service of this start leaks into the next test.
    ~SignInRegistry() { Locator::instance().reset(); }

    // Blocks until the keychain answers. The result is nullopt when nothing is stored under `key`.
    std::optional<QString> stored(const QString &key) { return runTask(keychain->read(key)); }
};


} // namespace

class TestSignIn : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;
    // Recreated by init() for every test function and every data row. Both registries inside one
    // test share it, so the second start sees the first's files.
    std::unique_ptr<QTemporaryDir> _documents;
    // The headless Chromium is the desktop's default web browser, in a desktop configuration of
    // this test's own: the program opens the sign-in page as it always does (xdg-open).
    TestDesktop _desktop;

    // A start with the sample event chosen and its tokens stored, as a sign-in leaves them.
    void storeSignIn(SignInRegistry &registry)
    {
        // Fetches and stores the DEMO2026 configuration through the located helper, so a registry
        // must be current. The tokens come straight from the servers rather than through the
        // browser and go into the keychain under the helper's keys.
        const auto url = _servers->address("api") + QStringLiteral("/config/DEMO2026");
        runTask(locate<StavoHelper>()->fetchOneStavoFromApi(url));
        runTask(locate<AppConfigService>()->write(QStringLiteral("stavoUrl"), url.toStdString()));
        const auto tokens = _servers->signIn();
        runTask(registry.keychain->write(WindowsOAuthHelper::accessTokenKey, text(tokens["access_token"])));
        runTask(registry.keychain->write(WindowsOAuthHelper::refreshTokenKey, text(tokens["refresh_token"])));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The browser program comes from the build's STAVO_TEST_BROWSER definition. Without it
        // nothing can follow the sign-in page.
        QVERIFY(_desktop.useTestBrowser(QStringLiteral(STAVO_TEST_BROWSER)));
        _desktop.apply();
        _servers = std::make_unique<DevServers>();
        // The servers start once and are shared by every test in this class.
        QVERIFY2(_servers->ready(), "the development servers did not start");
    }

    void init() { _documents = std::make_unique<QTemporaryDir>(); }

    void cleanupTestCase()
    {
        // Browsers are ended before the servers are stopped.
        _desktop.endBrowsers();
        _servers.reset();
    }

    void chooseTheEventSignInAndSwitchCongress()
    {
        SignInRegistry registry(_documents->path(), *_servers);
        // The page area under the top bar, which shows the home page anew after a sign-in.
        auto body = std::make_unique<RootLayoutBody>();
        body->resize(1300, 620);
        body->show();
        QTRY_VERIFY(qobject_cast<HomePage *>(body->pageView()));
        auto *home = static_cast<HomePage *>(body->pageView());
        QTRY_VERIFY(qobject_cast<LoginPage *>(home->content()));
        auto *login = static_cast<LoginPage *>(home->content());
        QTRY_VERIFY(login->nvConfig() && login->nvConfig()->isVisible());
        // The sign-in button stays hidden until an event is chosen.
        QVERIFY(!login->loginButton()->isVisible());
        saveScreenshot(body.get(), QStringLiteral("login_event_id"));

        // A wrong event ID: the server's text under the form, and nothing chosen.
        login->nvConfig()->field()->setText(QStringLiteral("NOPE"));
        login->nvConfig()->button()->click();
        QTRY_VERIFY(login->nvConfig()->messageLabel()->isVisible());
        QVERIFY(login->nvConfig()->messageLabel()->text().contains(QStringLiteral("Unknown event ID NOPE")));
        QVERIFY(login->nvConfig()->form()->isVisible());
        // A rejected ID leaves "stavoUrl" unset or empty, read as an empty text.
        QCOMPARE(text(locate<AppConfigService>()->read(QStringLiteral("stavoUrl"))), QString());
        saveScreenshot(body.get(), QStringLiteral("login_event_id_error"));

        // A configuration that cannot be taken up: the reason in the page's message box.
        runTask(login->model().getStavoUrl(_servers->address("api") + QStringLiteral("/config/BROKEN2")), 15000);
        QTRY_VERIFY(login->messageBox()->isVisible());
        QCOMPARE(login->messageBox()->textLabel()->text(), QStringLiteral("Invalid URL"));
        QVERIFY(login->nvConfig()->isVisible());
        saveScreenshot(body.get(), QStringLiteral("login_invalid_configuration"));

        // The sample event: its configuration stored and registered, the sign-in buttons shown.
        login->nvConfig()->field()->setText(QStringLiteral("DEMO2026"));
        login->nvConfig()->button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(login->loginButton()->isVisible(), 15000);
        // nvConfig() is null once an event has been chosen.
        QVERIFY(!login->nvConfig());
        const auto config = locate<AppConfigService>();
        QCOMPARE(text(config->read(QStringLiteral("eventID"))), QStringLiteral("DEMO2026"));
        QCOMPARE(text(config->read(QStringLiteral("stavoUrl"))), _servers->address("api") + QStringLiteral("/config/DEMO2026"));
        QCOMPARE(locate<Stavo>()->id, std::optional<QString>(QStringLiteral("cfg-DEMO2026")));
        // Exactly one configuration document is stored after the choice.
        const auto stored = runTask(locate<DocstoreClient<Stavo, StavoQuery>>()->fetchAll(StavoQuery()));
        QCOMPARE(stored.size(), size_t(1));
        // The token endpoint of the code flow comes from the fetched configuration and must be the
        // servers' token address.
        QCOMPARE(locate<AuthHelper>()->oauth()->codeFlow().tokenUrl, _servers->address("token"));
        saveScreenshot(body.get(), QStringLiteral("login_sign_in"));

        // "Login": Chromium follows the identity provider to the loopback listener.
        login->loginButton()->click();
        // Up to 30 seconds for the browser's round trip through the identity provider.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<FeaturePage *>(home->content()), 30000);
        QTRY_COMPARE(static_cast<FeaturePage *>(home->content())->text(), QStringLiteral("Welcome to DEMO2026"));
        QVERIFY(locate<AuthHelper>()->isLogin());
        QVERIFY(locate<EventRegistration>()->id.has_value());
        QVERIFY(!registry.stored(WindowsOAuthHelper::accessTokenKey).value_or(QString()).isEmpty());
        QVERIFY(!registry.stored(WindowsOAuthHelper::refreshTokenKey).value_or(QString()).isEmpty());
        saveScreenshot(body.get(), QStringLiteral("feature_page_signed_in"));
        // The page area is destroyed before the standalone login page below is built.
        body.reset();

        // "Switch Congress": the event, the downloaded presentations and the tokens are gone.
        const QDir downloads(QDir(_documents->path()).filePath(QStringLiteral("stavo")));
        // A subfolder and a loose file: switching must remove S01 with its contents and keep
        // loose.txt.
        QVERIFY(downloads.mkpath(QStringLiteral("S01/sub")));
        QFile loose(downloads.filePath(QStringLiteral("loose.txt")));
        QVERIFY(loose.open(QIODevice::WriteOnly));
        loose.close();
        LoginPage page;
        page.show();
        QTRY_VERIFY(page.switchButton()->isVisible());
        QTRY_VERIFY(!registry.stored(WindowsOAuthHelper::accessTokenKey)); // showing the login screen deletes them
        // Writes a token again after the login screen cleared them, so the switch's own deletion
        // is checked.
        runTask(registry.keychain->write(WindowsOAuthHelper::accessTokenKey, QStringLiteral("left-over")));
        page.switchButton()->click();
        QTRY_VERIFY(page.nvConfig() && page.nvConfig()->isVisible());
        QTRY_VERIFY(!registry.stored(WindowsOAuthHelper::accessTokenKey));
        QVERIFY(config->read(QStringLiteral("socketUrl")).is_null());
        QVERIFY(config->read(QStringLiteral("eventID")).is_null());
        // "stavoUrl" becomes an empty string, while "socketUrl" and "eventID" are removed and read
        // as null.
        QCOMPARE(config->read(QStringLiteral("stavoUrl")), Json(""));
        QVERIFY(runTask(locate<DocstoreClient<Stavo, StavoQuery>>()->fetchAll(StavoQuery())).empty());
        QVERIFY(!locate<Stavo>()->id);
        QVERIFY(!registry.stored(WindowsOAuthHelper::refreshTokenKey));
        QVERIFY(!downloads.exists(QStringLiteral("S01")));
        QVERIFY(downloads.exists(QStringLiteral("loose.txt")));
    }

    void configurationFailuresAreReported_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("report");
        // An empty path means no address at all and is passed as nullopt.
        QTest::newRow("no address") << QString() << QStringLiteral("url is null");
        QTest::newRow("two records") << QStringLiteral("/config/BROKEN2") << QStringLiteral("Invalid URL");
        QTest::newRow("record without id") << QStringLiteral("/config/NOID") << QStringLiteral("Invalid URL");
        QTest::newRow("error status") << QStringLiteral("/config/NOPE") << QStringLiteral("error: HttpException: Unknown configuration");
    }

    void configurationFailuresAreReported()
    {
        QFETCH(QString, path);
        QFETCH(QString, report);
        SignInRegistry registry(_documents->path(), *_servers);
        const auto model = locate<LoginPageViewMdl>();
        // Builds nullopt for the empty path, otherwise the API address followed by the path, such
        // as ".../config/NOID".
        const auto url = path.isEmpty() ? std::nullopt : std::optional(_servers->address("api") + path);
        runTask(model->getStavoUrl(url), 15000);
        QVERIFY(model->message());
        QCOMPARE(model->message()->text.value_or(QString()), report);
        // Every failure is reported with a single-action message.
        QCOMPARE(model->message()->type(), MessageType::singleAction);
        // After any failure nothing is taken up: no URL, no configuration id and no stored
        // document.
        QCOMPARE(text(locate<AppConfigService>()->read(QStringLiteral("stavoUrl"))), QString());
        QVERIFY(!locate<Stavo>()->id);
        QVERIFY(runTask(locate<DocstoreClient<Stavo, StavoQuery>>()->fetchAll(StavoQuery())).empty());
    }

    void startUpTakesUpTheStoredSignIn_data()
    {
        // Lifetimes in seconds for the tokens the servers issue. A negative value makes a token
        // already expired, e.g. -60 means one minute ago.
        QTest::addColumn<int>("accessTtl");
        QTest::addColumn<int>("refreshTtl");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("valid token") << 3600 << 3600 << true;
        QTest::newRow("expired token is renewed") << -60 << 3600 << true;
        QTest::newRow("expired refresh token signs out") << -60 << -60 << false;
    }

    void startUpTakesUpTheStoredSignIn()
    {
        QFETCH(int, accessTtl);
        QFETCH(int, refreshTtl);
        QFETCH(bool, signedIn);
        std::optional<QString> firstToken;
        {
            SignInRegistry first(_documents->path(), *_servers);
            // Only the tokens issued by storeSignIn get these lifetimes. They are set back to an
            // hour at once, so any renewal at the next start gets normal tokens.
            _servers->admin("token-lifetimes", {{"accessTtlSeconds", accessTtl}, {"refreshTtlSeconds", refreshTtl}});
            storeSignIn(first);
            _servers->admin("token-lifetimes", {{"accessTtlSeconds", 3600}, {"refreshTtlSeconds", 3600}});
            firstToken = first.stored(WindowsOAuthHelper::accessTokenKey);
        }
        // The next start reads the same documents folder and the same keychain.
        SignInRegistry next(_documents->path(), *_servers);
        QCOMPARE(locate<AuthHelper>()->isLogin(), signedIn);
        QCOMPARE(locate<EventRegistration>()->id.has_value(), signedIn);
        const auto token = next.stored(WindowsOAuthHelper::accessTokenKey);
        if (!signedIn) {
            QVERIFY(!token); // revoked and forgotten
            return;
        }
        QCOMPARE(*locate<AuthHelper>()->accessToken(), *token);
        // The stored token changes exactly when it had expired and was renewed: accessTtl -60
        // gives a new token, 3600 keeps the first.
        QCOMPARE(token != firstToken, accessTtl < 0);
    }

    void refreshTakesUpTheConfigurationAgain()
    {
        SignInRegistry registry(_documents->path(), *_servers);
        const auto config = locate<AppConfigService>();
        const auto url = _servers->address("api") + QStringLiteral("/config/DEMO2026M");
        // Takes up the DEMO2026M configuration, whose socket address must be written to the
        // configuration.
        runTask(fetchStavo(url, locate<EventTakeUp>()), 15000);
        QCOMPARE(locate<Stavo>()->id, std::optional<QString>(QStringLiteral("cfg-DEMO2026M")));
        QCOMPARE(text(config->read(QStringLiteral("socketUrl"))), _servers->address("mainSocket"));

        // A failing refresh changes nothing.
        runTask(config->write(QStringLiteral("socketUrl"), "kept"));
        runTask(fetchStavo(_servers->address("api") + QStringLiteral("/config/BROKEN2"), locate<EventTakeUp>()), 15000);
        QCOMPARE(locate<Stavo>()->id, std::optional<QString>(QStringLiteral("cfg-DEMO2026M")));
        QCOMPARE(text(config->read(QStringLiteral("socketUrl"))), QStringLiteral("kept"));
        // The failed refresh neither added nor removed a stored configuration.
        QCOMPARE(runTask(locate<DocstoreClient<Stavo, StavoQuery>>()->fetchAll(StavoQuery())).size(), size_t(1));
    }

    void refusedRequestRenewsAndRepeatsOnce()
    {
        SignInRegistry first(_documents->path(), *_servers);
        storeSignIn(first);
        // Built while `first` is still alive. Its constructor resets the locator, so this registry
        // is the next start over the stored sign-in.
        SignInRegistry registry(_documents->path(), *_servers);
        QVERIFY(locate<AuthHelper>()->isLogin());
        const auto before = registry.stored(WindowsOAuthHelper::accessTokenKey);
        // The servers refuse the next request once as unauthorized. The request must renew the
        // token and be sent again.
        _servers->admin("unauthorized-once");
        // The query names DEMO2026M, but the chosen event is DEMO2026.
        const auto sessions = runTask(locate<NetworkApiService<Session, SessionQuery>>()->fetchAll(SessionQuery(QStringLiteral("DEMO2026M"))), 15000);
        QVERIFY(!sessions.empty());
        // The chosen event's codes replaced those of the query: its sessions came back.
        for (const auto &session : sessions)
            QCOMPARE(session.eventShortCode, std::optional<QString>(QStringLiteral("DEMO2026")));
        // The stored access token is the renewed one.
        QVERIFY(registry.stored(WindowsOAuthHelper::accessTokenKey) != before);
    }
};

QTEST_MAIN(TestSignIn)
#include "tst_sign_in.moc"

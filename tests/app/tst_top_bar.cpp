// The top bar and the connection status, with the main link against the development servers'
// real socket.io server.

#include "core/models/event_registration.h"
#include "core/models/stavo.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/chat_helper.h"
#include "core/utilities/header_helper.h"
#include "core/utilities/root_layout_page_helper.h"
#include "core/utilities/event_take_up.h"
#include "core/utilities/stavo_helper.h"
#include "nv_app_config/app_config_service.h"
#include "nv_oauth/windows_oauth_helper.h"
#include "nv_socket_api/socket_helper.h"
#include "nv_status_bar/nv_status_bar_helper.h"
#include "support/app_registry.h"
#include "support/dev_servers.h"
#include "support/screenshot.h"
#include "ui/feature_page/feature_page.h"
#include "ui/home_page/home_page.h"
#include "ui/login_page/login_page.h"
#include "ui/nv_status_bar/nv_status_bar.h"
#include "ui/root_layout/root_layout.h"
#include "ui/root_layout/root_layout_body.h"
#include "ui/top_bar/event_id_qr_dialog.h"
#include "ui/top_bar/top_bar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList menuNames(const TopBar &bar)
{
    QStringList names;
    for (const auto *button : bar.menu())
        names << button->objectName();
    return names;
}

QAbstractButton *menuButton(const TopBar &bar, const QString &name)
{
    for (auto *button : bar.menu())
        if (button->objectName() == name)
            return button;
    return nullptr;
}

const QStringList signedOutMenu{QStringLiteral("eventIdMenu"), QStringLiteral("settingsMenu")};
const QStringList signedInMenu{QStringLiteral("refreshMenu"), QStringLiteral("eventIdMenu"), QStringLiteral("sessionRoomMenu"),
                               QStringLiteral("uploadMenu"), QStringLiteral("settingsMenu"), QStringLiteral("logoutMenu")};

// The page the home page shows, once it shows one of `Page`.
template<typename Page>
Page *homeContent(const RootLayout &root)
{
    auto *home = qobject_cast<HomePage *>(root.body()->pageView());
    return home ? qobject_cast<Page *>(home->content()) : nullptr;
}

// Shows the window's layout; its top bar once it is there (null when it never came).
TopBar *showRootLayout(RootLayout &root)
{
    root.resize(1300, 700);
    root.show();
    TopBar *bar = nullptr;
    (void)QTest::qWaitFor([&] { return (bar = root.topBarArea()->findChild<TopBar *>()) != nullptr; });
    return bar;
}

// A loopback address where nothing listens.
QString deadAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}


} // namespace

class TestTopBar : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;

    // Signed in with a token of the servers, as a finished sign-in leaves it.
    void signIn(AppRegistry &registry)
    {
        const auto token = _servers->accessToken();
        registry.host.secureStorage->values.insert(WindowsOAuthHelper::accessTokenKey, token);
        locate<AuthHelper>()->setAccessToken(token);
    }

    // The sample event chosen, as the login screen leaves it.
    void chooseEvent()
    {
        const auto url = _servers->address("api") + QStringLiteral("/config/DEMO2026");
        runTask(locate<AppConfigService>()->setEventId(QStringLiteral("DEMO2026")));
        runTask(locate<EventTakeUp>()->takeUp(url), 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
    }
    void cleanupTestCase() { _servers.reset(); }

    void statusSetBeforeTheBarIsShownAtOnce()
    {
        AppRegistry registry;
        const auto helper = locate<NvStatusBarHelper>();
        helper->changeStatus(NvStatus::ABNOMAL, QStringLiteral("lost"));
        NvStatusBar bar;
        bar.show();
        QTRY_COMPARE(bar.label()->text(), QStringLiteral("lost"));
        QCOMPARE(bar.palette().color(QPalette::Window), NvStatusColors::bar(NvStatus::ABNOMAL));
        QCOMPARE(bar.label()->palette().color(QPalette::WindowText), QColor(Qt::white));
        helper->changeStatus(NvStatus::PENDING, std::nullopt); // the text stays
        QTRY_COMPARE(bar.palette().color(QPalette::Window), NvStatusColors::bar(NvStatus::PENDING));
        QCOMPARE(bar.label()->text(), QStringLiteral("lost"));
        QCOMPARE(bar.label()->palette().color(QPalette::WindowText), QColor(Qt::black));
    }

    void topBarThroughTheSignInStates()
    {
        AppRegistry registry;
        RootLayout root;
        root.resize(1300, 700);
        root.show();
        TopBar *bar = nullptr;
        QTRY_VERIFY((bar = root.topBarArea()->findChild<TopBar *>()));
        const auto status = bar->statusBar()->label();

        // No event: settings only, and a red bar asking for the event ID.
        QTRY_COMPARE(status->text(), QStringLiteral("Please input eventID to use"));
        QCOMPARE(menuNames(*bar), QStringList{QStringLiteral("settingsMenu")});
        QVERIFY(bar->title()->text().startsWith(QStringLiteral("Stavo v.")));
        saveScreenshot(bar, QStringLiteral("top_bar_no_event"));

        // Event chosen, signed out: "Event ID" and settings; the servers refuse a link without a token.
        chooseEvent();
        QTRY_COMPARE(menuNames(*bar), signedOutMenu);
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("Failed to connect server ") + _servers->address("mainSocket")), 10000);
        QCOMPARE(bar->statusBar()->palette().color(QPalette::Window), NvStatusColors::bar(NvStatus::ABNOMAL));
        QCOMPARE(registry.host.hotKeys->registeredCount(), 0);
        saveScreenshot(bar, QStringLiteral("top_bar_signed_out"));

        // Signed in: the full menu, the name, the hot keys.
        const auto tokens = _servers->signIn();
        registry.host.secureStorage->values.insert(WindowsOAuthHelper::accessTokenKey, QString::fromStdString(tokens["access_token"].get<std::string>()));
        registry.host.secureStorage->values.insert(WindowsOAuthHelper::refreshTokenKey, QString::fromStdString(tokens["refresh_token"].get<std::string>()));
        runTask(locate<AuthHelper>()->load(), 10000);
        QVERIFY(locate<AuthHelper>()->isLogin());
        QTRY_COMPARE(menuNames(*bar), (QStringList{QStringLiteral("refreshMenu"), QStringLiteral("eventIdMenu"), QStringLiteral("sessionRoomMenu"),
                                                   QStringLiteral("uploadMenu"), QStringLiteral("settingsMenu"), QStringLiteral("logoutMenu")}));
        QVERIFY(menuButton(*bar, QStringLiteral("refreshMenu"))->isEnabled());
        QCOMPARE(bar->displayName()->text(), locate<EventRegistration>()->getDisplayName());
        QVERIFY(!bar->displayName()->text().isEmpty());
        QTRY_COMPARE(registry.host.hotKeys->registeredCount(), 2);
        // The main link, with the operator's token, connects: green.
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("EventID: DEMO2026, Server: ") + _servers->address("mainSocket")), 10000);
        QCOMPARE(bar->statusBar()->palette().color(QPalette::Window), NvStatusColors::bar(NvStatus::NORMAL));
        QVERIFY(status->text().contains(QStringLiteral(", Engine: com.amazon.aws.s3, Folder: DEMO2026, UUID: ")));
        saveScreenshot(bar, QStringLiteral("top_bar_signed_in"));

        // The hot keys and the menu switch pages.
        QList<QKeySequence> sequences;
        for (const auto &[sequence, action] : registry.host.hotKeys->keys)
            sequences << sequence;
        QVERIFY(sequences.contains(QKeySequence(Qt::CTRL | Qt::Key_S)) && sequences.contains(QKeySequence(Qt::CTRL | Qt::Key_U)));
        for (const auto &[sequence, action] : registry.host.hotKeys->keys)
            if (sequence == QKeySequence(Qt::CTRL | Qt::Key_S))
                action();
        QCOMPARE(locate<RootLayoutPageHelper>()->currentPage()->kind, QStringLiteral("sessionRoom"));
        menuButton(*bar, QStringLiteral("uploadMenu"))->click();
        QCOMPARE(locate<RootLayoutPageHelper>()->currentPage()->kind, QStringLiteral("speaker"));

        // Each initialisation registers the hot keys anew, replacing the previous pair.
        const auto previousIds = registry.host.hotKeys->keys.keys();
        bar->rebuild();
        QTRY_VERIFY(registry.host.hotKeys->registeredCount() == 2 && !registry.host.hotKeys->keys.contains(previousIds.first())
                    && !registry.host.hotKeys->keys.contains(previousIds.last()));

        // A lost link turns the bar red; the link comes back by itself.
        _servers->admin("sockets/drop");
        QTRY_VERIFY(status->text().startsWith(QStringLiteral("Failed to connect server ")));
        QCOMPARE(bar->statusBar()->palette().color(QPalette::Window), NvStatusColors::bar(NvStatus::ABNOMAL));
        saveScreenshot(bar, QStringLiteral("top_bar_disconnected"));
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("EventID: ")), 10000);

        // The event ID as a QR code, half the screen high, that decodes back to the ID.
        menuButton(*bar, QStringLiteral("eventIdMenu"))->click();
        EventIdQrDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = root.findChild<EventIdQrDialog *>()));
        QCOMPARE(dialog->text()->text(), QStringLiteral("DEMO2026"));
        const auto code = dialog->code()->pixmap();
        QCOMPARE(code.height(), bar->screen()->geometry().height() / 2);
        QCOMPARE(code.width(), code.height());
        QTemporaryDir folder;
        const auto picture = folder.filePath(QStringLiteral("code.png"));
        QVERIFY(code.save(picture));
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), picture});
        QVERIFY(zbar.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), QStringLiteral("DEMO2026"));
        saveScreenshot(dialog, QStringLiteral("event_id_qr_dialog"));
        dialog->close();

        // "Refresh": the configuration fetched again, its socket address recorded, the home page.
        runTask(locate<AppConfigService>()->write(QStringLiteral("socketUrl"), "stale"));
        menuButton(*bar, QStringLiteral("uploadMenu"))->click();
        menuButton(*bar, QStringLiteral("refreshMenu"))->click();
        QTRY_COMPARE(locate<RootLayoutPageHelper>()->currentPage()->kind, QStringLiteral("home"));
        QCOMPARE(locate<AppConfigService>()->readText(QStringLiteral("socketUrl")), _servers->address("mainSocket"));
        QCOMPARE(locate<SocketHelper>()->url, std::optional(_servers->address("mainSocket")));

        // Logout: revoked, signed-out menu, home page, no hot keys.
        menuButton(*bar, QStringLiteral("logoutMenu"))->click();
        QTRY_COMPARE(registry.host.hotKeys->registeredCount(), 0);
        QVERIFY(!locate<AuthHelper>()->isLogin());
        QCOMPARE(locate<RootLayoutPageHelper>()->currentPage()->kind, QStringLiteral("home"));
        QTRY_COMPARE(menuNames(*bar), (QStringList{QStringLiteral("eventIdMenu"), QStringLiteral("settingsMenu")}));
        QVERIFY(!registry.host.secureStorage->values.contains(WindowsOAuthHelper::accessTokenKey));
    }

    // Nothing here goes through a screen: the sign-in holder and the event's configuration change,
    // and the top bar, the home page and the status bar follow by themselves.
    void screensFollowTheSignInAndTheEvent()
    {
        AppRegistry registry;
        RootLayout root;
        auto *bar = showRootLayout(root);
        QVERIFY(bar);
        const auto status = bar->statusBar()->label();
        QTRY_COMPARE(status->text(), QStringLiteral("Please input eventID to use"));
        QTRY_VERIFY(homeContent<LoginPage>(root));

        // An event taken up: the link opens with its address, and the servers refuse it without a token.
        runTask(locate<AppConfigService>()->setEventId(QStringLiteral("DEMO2026")));
        runTask(locate<EventTakeUp>()->takeUp(_servers->address("api") + QStringLiteral("/config/DEMO2026")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("Failed to connect server ") + _servers->address("mainSocket")), 10000);
        QCOMPARE(menuNames(*bar), signedOutMenu);

        // Signed in: the full menu, the feature page with the event's welcome, the link connected.
        signIn(registry);
        QTRY_COMPARE(menuNames(*bar), signedInMenu);
        QTRY_VERIFY(homeContent<FeaturePage>(root));
        QTRY_COMPARE(homeContent<FeaturePage>(root)->text(), QStringLiteral("Welcome to DEMO2026"));
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("EventID: DEMO2026, Server: ") + _servers->address("mainSocket")), 10000);
        QVERIFY(status->text().contains(QStringLiteral(", Engine: com.amazon.aws.s3, Folder: DEMO2026, UUID: ")));

        // Another configuration for the event: the welcome and the status bar follow.
        runTask(locate<EventTakeUp>()->takeUp(_servers->address("api") + QStringLiteral("/config/DEMO2026M")), 10000);
        QTRY_COMPARE(homeContent<FeaturePage>(root)->text(), QStringLiteral("Welcome to DEMO2026M"));
        QTRY_VERIFY_WITH_TIMEOUT(status->text().contains(QStringLiteral(", Engine: minio, Folder: DEMO2026M, UUID: ")), 10000);
        saveScreenshot(&root, QStringLiteral("screens_follow_signed_in"));

        // Signed out: the signed-out menu and the login page.
        locate<AuthHelper>()->setAccessToken(std::nullopt);
        QTRY_COMPARE(menuNames(*bar), signedOutMenu);
        QTRY_VERIFY(homeContent<LoginPage>(root));

        // The event cleared: settings only, and the bar asks for an event ID again.
        runTask(locate<AppConfigService>()->setEventId(std::nullopt));
        runTask(locate<StavoHelper>()->clear());
        QTRY_COMPARE(status->text(), QStringLiteral("Please input eventID to use"));
        QCOMPARE(bar->statusBar()->palette().color(QPalette::Window), NvStatusColors::bar(NvStatus::ABNOMAL));
        QTRY_COMPARE(menuNames(*bar), QStringList{QStringLiteral("settingsMenu")});
    }

    void failedConnectionAttemptsTurnTheBarRed_data()
    {
        QTest::addColumn<QString>("address"); // "-": the main server itself, with a namespace it refuses
        QTest::newRow("server unreachable") << deadAddress();
        QTest::newRow("namespace refused") << QStringLiteral("-");
    }

    void failedConnectionAttemptsTurnTheBarRed()
    {
        QFETCH(QString, address);
        if (address == QStringLiteral("-"))
            address = _servers->address("mainSocket") + QStringLiteral("/refused");
        AppRegistry registry;
        const auto config = locate<AppConfigService>();
        runTask(config->setEventId(QStringLiteral("DEMO2026")));
        runTask(config->setSocketUrl(address));
        TopBar bar;
        bar.show();
        const auto status = bar.statusBar()->label();
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Failed to connect server ") + address + QStringLiteral(", please check your network and server."),
                                  10000);
        QCOMPARE(bar.statusBar()->palette().color(QPalette::Window), NvStatusColors::bar(NvStatus::ABNOMAL));

        // Green again once the link connects, signed in.
        signIn(registry);
        runTask(locate<EventTakeUp>()->takeUp(_servers->address("api") + QStringLiteral("/config/DEMO2026")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("EventID: DEMO2026, Server: ") + _servers->address("mainSocket")), 10000);
        QCOMPARE(bar.statusBar()->palette().color(QPalette::Window), NvStatusColors::bar(NvStatus::NORMAL));
    }

    void topBarAttachesWhenItsFirstInitialisationFails()
    {
        AppRegistry registry;
        // An event ID without a socket address: the link step of the initialisation fails.
        runTask(locate<AppConfigService>()->setEventId(QStringLiteral("DEMO2026")));
        const auto model = locate<TopBarViewMdl>();
        runTask(model->init());
        QVERIFY(!locate<SocketHelper>()->socket);

        // A good event afterwards reaches the top bar.
        QSignalSpy refreshed(model.get(), &BaseViewMdl::notified);
        runTask(locate<EventTakeUp>()->takeUp(_servers->address("api") + QStringLiteral("/config/DEMO2026")), 10000);
        QCOMPARE(refreshed.size(), 1);
        QVERIFY(!locate<TopBarHelper>()->refreshPending());
    }

    void featurePageFollowsTheWelcomeOfARefresh()
    {
        AppRegistry registry;
        runTask(locate<AppConfigService>()->setEventId(QStringLiteral("DEMO2026")));
        runTask(locate<EventTakeUp>()->takeUp(_servers->address("api") + QStringLiteral("/config/DEMO2026")), 10000);
        locate<AuthHelper>()->setAccessToken(QStringLiteral("token"));
        RootLayout root;
        auto *bar = showRootLayout(root);
        QVERIFY(bar);
        QTRY_VERIFY(homeContent<FeaturePage>(root));
        QTRY_COMPARE(homeContent<FeaturePage>(root)->text(), QStringLiteral("Welcome to DEMO2026"));

        // The event's configuration now lives at another address (its welcome changed there).
        runTask(locate<AppConfigService>()->setStavoUrl(_servers->address("api") + QStringLiteral("/config/DEMO2026M")));
        QTRY_VERIFY(menuButton(*bar, QStringLiteral("refreshMenu")));
        menuButton(*bar, QStringLiteral("refreshMenu"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(homeContent<FeaturePage>(root)->text(), QStringLiteral("Welcome to DEMO2026M"), 10000);
    }

    // The main link is opened on the link it is handed and shown in the status bar it is handed:
    // the registry's are left alone.
    void theMainLinkOpensWithWhatItIsHanded_data()
    {
        QTest::addColumn<bool>("eventChosen");
        QTest::newRow("an event chosen") << true;
        QTest::newRow("no event") << false;
    }
    void theMainLinkOpensWithWhatItIsHanded()
    {
        QFETCH(bool, eventChosen);
        AppRegistry registry;
        if (eventChosen) {
            chooseEvent();
            signIn(registry);
        }
        const auto link = std::make_shared<SocketHelper>([] { return std::optional(QStringLiteral("own-device")); });
        const auto statusBar = std::make_shared<NvStatusBarHelper>();
        const auto header = std::make_shared<HeaderHelper>(HeaderHelper::Services{
            .mainLink = link,
            .config = locate<AppConfigService>(),
            .stavo = locate<Stavo>(),
            .statusBar = statusBar,
            .eventBus = {},
            .accessTokens = locate<AuthHelper>(),
            .chats = locate<ChatHelper>(),
        });
        runTask(header->initSocketAndStatusBar(), 10000);
        if (eventChosen) {
            QTRY_VERIFY_WITH_TIMEOUT(link->socket && link->socket->isConnected(), 10000);
            QTRY_COMPARE(statusBar->status(), std::optional(NvStatus::NORMAL));
            QCOMPARE(statusBar->message(), std::optional(header->message(true)));
            QVERIFY(statusBar->message()->contains(QStringLiteral("DEMO2026")));
            link->dispose();
        } else {
            QVERIFY(!link->socket);
            QCOMPARE(statusBar->status(), std::optional(NvStatus::ABNOMAL));
            QCOMPARE(statusBar->message(), std::optional(QStringLiteral("Please input eventID to use")));
        }
        QVERIFY(!locate<SocketHelper>()->socket);
        QVERIFY(!locate<NvStatusBarHelper>()->status());
    }

    void mainLinkPresentsTheOperatorsTokenRenewedWhenExpired()
    {
        AppRegistry registry;
        chooseEvent();
        const auto link = locate<SocketHelper>();
        auto &stored = registry.host.secureStorage->values;

        // Signed out: sent without a token, refused.
        auto opening = locate<HeaderHelper>()->initSocketAndStatusBar();
        QVERIFY(link->socket);
        QStringList refusals;
        SocketHelper::addHandler(link->onConnectErrorHandlers, QStringLiteral("test"),
                                 [&refusals](const Json &error) { refusals << QString::fromStdString(error.get<std::string>()); });
        QTRY_COMPARE(refusals.size(), 1);
        QVERIFY2(refusals.first().contains(QStringLiteral("an access token is required")), qPrintable(refusals.first()));

        // Signed in with an access token that has expired: renewed, and the link connects with it.
        const auto expiredPart = QByteArray(R"({"sub":"admin","exp":1})").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        const auto expired = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + QString::fromLatin1(expiredPart) + QStringLiteral(".c2ln");
        stored.insert(WindowsOAuthHelper::accessTokenKey, expired);
        stored.insert(WindowsOAuthHelper::refreshTokenKey, QString::fromStdString(_servers->signIn()["refresh_token"].get<std::string>()));
        opening = locate<HeaderHelper>()->initSocketAndStatusBar();
        QTRY_VERIFY_WITH_TIMEOUT(link->socket->isConnected(), 10000);
        QVERIFY(stored.value(WindowsOAuthHelper::accessTokenKey) != expired);
        link->dispose();
    }

    void refreshIsDisabledWithoutAConfigurationAddress()
    {
        AppRegistry registry;
        locate<AuthHelper>()->setAccessToken(QStringLiteral("token"));
        TopBar bar;
        bar.show();
        QTRY_VERIFY(menuButton(bar, QStringLiteral("refreshMenu")));
        QVERIFY(!menuButton(bar, QStringLiteral("refreshMenu"))->isEnabled());
    }
};

QTEST_MAIN(TestTopBar)
#include "tst_top_bar.moc"

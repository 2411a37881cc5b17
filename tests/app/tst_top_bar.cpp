// The top bar and the connection status, with the main link against the development servers'
// real socket.io server.

#include "core/models/event_registration.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/root_layout_page_helper.h"
#include "core/utilities/stavo_helper.h"
#include "locator/setup_oauth_helper.h"
#include "nv_app_config/app_config_service.h"
#include "nv_oauth/windows_oauth_helper.h"
#include "nv_socket_api/socket_helper.h"
#include "nv_status_bar/nv_status_bar_helper.h"
#include "support/app_registry.h"
#include "support/dev_servers.h"
#include "support/screenshot.h"
#include "ui/nv_status_bar/nv_status_bar.h"
#include "ui/root_layout/root_layout.h"
#include "ui/root_layout/root_layout_body.h"
#include "ui/top_bar/event_id_qr_dialog.h"
#include "ui/top_bar/top_bar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProcess>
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


} // namespace

class TestTopBar : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;

    // The sample event chosen, as the login screen leaves it.
    void chooseEvent()
    {
        const auto url = _servers->address("api") + QStringLiteral("/config/DEMO2026");
        runTask(StavoHelper::fetchOneStavoFromApi(url), 10000);
        const auto config = locate<AppConfigService>();
        runTask(config->write(QStringLiteral("stavoUrl"), url.toStdString()));
        runTask(config->write(QStringLiteral("eventID"), "DEMO2026"));
        runTask(setupOAuthHelper(config->appConfigMap().map(), true));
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

        // Event chosen, signed out: "Event ID" and settings; the main link connects: green.
        chooseEvent();
        locate<TopBarHelper>()->toRefresh();
        QTRY_VERIFY_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("EventID: DEMO2026, Server: ") + _servers->address("mainSocket")), 10000);
        QCOMPARE(menuNames(*bar), (QStringList{QStringLiteral("eventIdMenu"), QStringLiteral("settingsMenu")}));
        QCOMPARE(bar->statusBar()->palette().color(QPalette::Window), NvStatusColors::bar(NvStatus::NORMAL));
        QVERIFY(status->text().contains(QStringLiteral(", Engine: com.amazon.aws.s3, Folder: DEMO2026, UUID: ")));
        QCOMPARE(registry.host.hotKeys->registeredCount(), 0);
        saveScreenshot(bar, QStringLiteral("top_bar_signed_out"));

        // Signed in: the full menu, the name, the hot keys.
        const auto tokens = _servers->signIn();
        registry.host.secureStorage->values.insert(WindowsOAuthHelper::accessTokenKey, QString::fromStdString(tokens["access_token"].get<std::string>()));
        registry.host.secureStorage->values.insert(WindowsOAuthHelper::refreshTokenKey, QString::fromStdString(tokens["refresh_token"].get<std::string>()));
        runTask(locate<AuthHelper>()->load(), 10000);
        QVERIFY(locate<AuthHelper>()->isLogin());
        locate<TopBarHelper>()->toRefresh();
        QTRY_COMPARE(menuNames(*bar), (QStringList{QStringLiteral("refreshMenu"), QStringLiteral("eventIdMenu"), QStringLiteral("sessionRoomMenu"),
                                                   QStringLiteral("uploadMenu"), QStringLiteral("settingsMenu"), QStringLiteral("logoutMenu")}));
        QVERIFY(menuButton(*bar, QStringLiteral("refreshMenu"))->isEnabled());
        QCOMPARE(bar->displayName()->text(), locate<EventRegistration>()->getDisplayName());
        QVERIFY(!bar->displayName()->text().isEmpty());
        QTRY_COMPARE(registry.host.hotKeys->registeredCount(), 2);
        QTRY_VERIFY(status->text().startsWith(QStringLiteral("EventID: ")));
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
        locate<TopBarHelper>()->toRefresh();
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

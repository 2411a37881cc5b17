/*
 * Starts the application through appMain with fake host plugins and checks the first screen and
 * the service registry it leaves behind. init points STAVO_DOCUMENTS_DIR at a new temporary folder
 * before every test. Each test resets the Locator before and after its run, so registrations do
 * not carry over between tests. runTask drives appMain to its end, and the callback hands over the
 * root widget, which the test then owns through a unique_ptr.
 */
#include "base_and_locator/locator.h"
#include "core/models/chat.h"
#include "core/models/event_registration.h"
#include "core/models/queries.h"
#include "core/models/stavo.h"
#include "core/utilities/mime_helper.h"
#include "core/utilities/auth_helper.h"
#include "nv_docstore_client/docstore_client.h"
#include "core/utilities/root_layout_page_helper.h"
#include "core/utilities/top_bar_helper.h"
#include "main.h"
#include "nv_event_bus/event_bus.h"
#include "nv_navigation_service/navigation_service.h"
#include "nv_version_service/version_service.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"
#include "ui/feature_page/feature_page_view_mdl.h"
#include "ui/home_page/home_page.h"
#include "ui/login_page/login_page.h"
#include "ui/root/root.h"
#include "ui/root_layout/root_layout.h"
#include "ui/root_layout/root_layout_body.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _documents;

private Q_SLOTS:
    void init()
    {
        _documents = std::make_unique<QTemporaryDir>();
        qputenv("STAVO_DOCUMENTS_DIR", _documents->path().toLocal8Bit());
    }

    void firstStartShowsTheLoginPage()
    {
        Locator::instance().reset();
        FakeHost host;
        // A hot key left from before start-up; the checks below expect appMain to unregister
        // everything exactly once.
        host.hotKeys->registerHotKey(QStringLiteral("left-over"), QKeySequence(QStringLiteral("Ctrl+U")), [] {});
        std::unique_ptr<QWidget> shown;
        runTask(appMain({QStringLiteral("--ignored")}, host.plugins(), [&](QWidget *root) { shown.reset(root); }));

        QVERIFY(shown);
        QCOMPARE(host.hotKeys->unregisterAllCalls, 1);
        QCOMPARE(host.hotKeys->registeredCount(), 0);
        // The minimum size appMain gives the window through the host's window info.
        QCOMPARE(host.windowInfo->minimumSize, std::optional<QSize>(QSize(1300, 700)));

        auto *root = qobject_cast<Root *>(shown.get());
        QVERIFY(root);
        root->show();
        // The home page and its login content can appear after the root is shown, so both are
        // waited for.
        QTRY_VERIFY(qobject_cast<HomePage *>(root->layout()->body()->pageView()));
        auto *home = static_cast<HomePage *>(root->layout()->body()->pageView());
        QTRY_VERIFY(qobject_cast<LoginPage *>(home->content()));
        QCOMPARE(locate<NavigationService>()->rootView(), root);
        Locator::instance().reset();
    }

    void storedConfigurationIsLoadedBeforeTheFirstScreen_data()
    {
        QTest::addColumn<QString>("storedId");
        QTest::addColumn<QString>("loadedId");
        QTest::newRow("stored with an id") << QStringLiteral("cfg-7") << QStringLiteral("cfg-7");
        QTest::newRow("stored without an id") << QString() << QString();
    }

    void storedConfigurationIsLoadedBeforeTheFirstScreen()
    {
        QFETCH(QString, storedId);
        QFETCH(QString, loadedId);
        {
            Stavo stored;
            // Without a stored id, no id is set, and loadedId is empty for that row.
            if (!storedId.isEmpty())
                stored.id = storedId;
            stored.eventShortCode = QStringLiteral("DEMO");
            // The client writes straight into the documents folder before appMain runs, in a scope
            // of its own, so its client is gone before start-up begins.
            DocstoreClient<Stavo, StavoQuery> client(_documents->filePath(QStringLiteral("stavo_data")), QStringLiteral("stavo.db"), &Stavo::read);
            runTask(client.saveOne(stored));
        }
        Locator::instance().reset();
        FakeHost host;
        std::optional<QString> idAtFirstScreen;
        std::unique_ptr<QWidget> shown;
        runTask(appMain({}, host.plugins(), [&](QWidget *root) {
            // Reads the id inside the callback, which shows the stored document was loaded before
            // the first screen was handed over.
            idAtFirstScreen = locate<Stavo>()->id.value_or(QString());
            shown.reset(root);
        }));
        QCOMPARE(idAtFirstScreen, std::optional<QString>(loadedId));
        QCOMPARE(locate<Stavo>()->eventShortCode.has_value(), !loadedId.isEmpty());
        shown.reset();
        Locator::instance().reset();
    }

    void registryHoldsTheStartUpServices()
    {
        Locator::instance().reset();
        FakeHost host;
        std::unique_ptr<QWidget> shown;
        runTask(appMain({}, host.plugins(), [&](QWidget *root) { shown.reset(root); }));
        auto &locator = Locator::instance();
        QVERIFY(locator.isRegistered<AuthHelper>());
        QVERIFY(locator.isRegistered<EventBus>());
        QVERIFY(locator.isRegistered<TopBarHelper>());
        QVERIFY(locator.isRegistered<RootLayoutPageHelper>());
        QVERIFY(locate<EventBus>() == locate<EventBus>());
        QVERIFY((locator.isRegistered<DocstoreClient<Chat, ChatQuery>>()));
        QVERIFY((locator.isRegistered<DocstoreClient<EventRegistration, EventRegistrationQuery>>()));
        QVERIFY(!locate<EventRegistration>()->id); // nothing stored: it stays empty

        // The event's own file types extend the media-type resolver.
        const auto resolver = locate<MimeResolver>();
        QCOMPARE(resolver->lookup(QStringLiteral("talk.pdf")), QStringLiteral("application/pdf"));
        QCOMPARE(resolver->lookup(QStringLiteral("talk.zzq")), QStringLiteral("application/octet-stream"));
        Stavo stavo;
        stavo.storage = StavoStorage();
        // Maps the extension key to the Keynote type. The lookup of "talk.KEY" in capitals then
        // shows that matching ignores the case of the extension.
        stavo.storage->customMime = {{QStringLiteral("key"), QStringLiteral("application/x-iwork-keynote-sffkey")}};
        MimeHelper::setMime(stavo);
        QCOMPARE(resolver->lookup(QStringLiteral("talk.KEY")), QStringLiteral("application/x-iwork-keynote-sffkey"));
        QVERIFY(locate<FeaturePageViewMdl>() != locate<FeaturePageViewMdl>());

        // The package information arrives later, without being awaited.
        const auto version = locate<VersionService>();
        // The version may already be known or may arrive later; the spy waits for changed only in
        // the second case.
        if (version->version().isEmpty()) {
            QSignalSpy changed(version.get(), &VersionService::changed);
            QVERIFY(changed.wait());
        }
        QCOMPARE(version->version(), QStringLiteral("1.3.13"));
        QCOMPARE(version->getBuildNumber(), QStringLiteral("(38)"));
        shown.reset();
        Locator::instance().reset();
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

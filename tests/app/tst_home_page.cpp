/*
 * Checks how the home page switches screens with the sign-in state, how sign-in and event changes
 * reach a top bar through TopBarHelper, the two-press rule for leaving, and the feature page's
 * welcome text. Each case that uses services builds its own AppRegistry first and then reaches
 * them through locate. The back-press case needs no registry: the view model takes an injected
 * clock, so each press lands at an exact time without waiting.
 */
#include "core/models/stavo.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/root_layout_page_helper.h"
#include "core/utilities/stavo_helper.h"
#include "core/utilities/top_bar_helper.h"
#include "support/app_registry.h"
#include "ui/feature_page/feature_page.h"
#include "ui/home_page/home_page.h"
#include "ui/login_page/login_page.h"

#include <QTest>

using namespace std::chrono;

namespace {

// Counts refresh calls, so a case can tell how many times the helper asked this top bar to
// refresh.
struct TopBarProbe : RefreshableTopBar {
    int refreshes = 0;
    void refresh() override { ++refreshes; }
};

} // namespace

class TestHomePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signInShowsTheFeaturePageWithoutRestart()
    {
        AppRegistry registry;
        HomePage home;
        home.show();
        QTRY_VERIFY(qobject_cast<LoginPage *>(home.content()));

        locate<AuthHelper>()->setAccessToken(QStringLiteral("token"));
        // Only a rebuild makes the page look at the token again; setting it alone is not expected
        // to swap the content.
        home.rebuild(); // what showing the home page anew after sign-in does
        QTRY_VERIFY(qobject_cast<FeaturePage *>(home.content()));

        locate<AuthHelper>()->setAccessToken(std::nullopt);
        home.rebuild();
        QTRY_VERIFY(qobject_cast<LoginPage *>(home.content()));
    }

    void signInAndEventChangesReachTheTopBarOnce()
    {
        AppRegistry registry;
        const auto topBars = locate<TopBarHelper>();
        QVERIFY(!topBars->refreshPending());
        locate<AuthHelper>()->setAccessToken(QStringLiteral("token")); // no top bar yet: it waits for one
        locate<StavoHelper>()->setStavo(Stavo());
        // No top bar is attached yet, so the sign-in and event changes are held as one pending
        // refresh rather than lost.
        QVERIFY(topBars->refreshPending());
        auto topBar = std::make_shared<TopBarProbe>();
        // Attaching delivers the held refresh once and clears the pending flag: 1 refresh, nothing
        // pending.
        topBars->sub(topBar);
        QCOMPARE(topBar->refreshes, 1);
        QVERIFY(!topBars->refreshPending());
        topBars->sub(topBar); // attaching again does not refresh again
        QCOMPARE(topBar->refreshes, 1);

        locate<AuthHelper>()->setAccessToken(QStringLiteral("another")); // still signed in: nothing to show
        QCOMPARE(topBar->refreshes, 1);
        locate<AuthHelper>()->setAccessToken(std::nullopt);
        // The count goes 1, 1, 2, 3: a new token while signed in changes nothing shown, but
        // signing out and clearing the event each refresh once.
        QCOMPARE(topBar->refreshes, 2);
        runTask(locate<StavoHelper>()->clear());
        QCOMPARE(topBar->refreshes, 3);

        HomePage home; // showing a page asks nobody to refresh
        home.show();
        QTRY_VERIFY(qobject_cast<LoginPage *>(home.content()));
        QCOMPARE(topBar->refreshes, 3);
    }

    // Times run from the model's creation. At 900 then 1600 the gap is 700 ms and the second press
    // leaves; at 900, 1700, 2600 the gaps are 800 and 900 ms, so exactly 800 does not count. A
    // single press at 500 ms leaves, so the start itself acts as a first press.
    void backActionNeedsTwoWithin800ms_data()
    {
        QTest::addColumn<QList<int>>("pressesAfterStartMs");
        QTest::addColumn<QList<bool>>("leaves");
        QTest::newRow("one press long after start stays") << QList<int>{900} << QList<bool>{false};
        QTest::newRow("second press within 800 ms leaves") << QList<int>{900, 1600} << QList<bool>{false, true};
        QTest::newRow("second press too late stays") << QList<int>{900, 1700, 2600} << QList<bool>{false, false, false};
        QTest::newRow("first press soon after start leaves") << QList<int>{500} << QList<bool>{true};
    }

    void backActionNeedsTwoWithin800ms()
    {
        QFETCH(QList<int>, pressesAfterStartMs);
        QFETCH(QList<bool>, leaves);
        const auto start = steady_clock::now();
        auto now = start;
        // The clock reads now by reference, so moving now before each shouldExit call sets that
        // press's time.
        HomePageViewMdl model(nullptr, [&now] { return now; });
        for (int i = 0; i < pressesAfterStartMs.size(); ++i) {
            now = start + milliseconds(pressesAfterStartMs[i]);
            QCOMPARE(model.shouldExit(), leaves[i]);
        }
    }

    void featurePageShowsTheEventWelcome_data()
    {
        QTest::addColumn<std::optional<QString>>("eventWelcome");
        QTest::addColumn<QString>("shown");
        QTest::newRow("event text") << std::optional<QString>(QStringLiteral("Welcome to DEMO 2026")) << QStringLiteral("Welcome to DEMO 2026");
        // An absent welcome and an empty one both fall back to the default "Welcome".
        QTest::newRow("none") << std::optional<QString>() << QStringLiteral("Welcome");
        QTest::newRow("empty") << std::optional<QString>(QString()) << QStringLiteral("Welcome");
    }

    void featurePageShowsTheEventWelcome()
    {
        QFETCH(std::optional<QString>, eventWelcome);
        QFETCH(QString, shown);
        AppRegistry registry;
        Stavo stavo;
        // The AppSetting is only created for rows that carry a welcome, so the "none" row leaves
        // the event without settings.
        if (eventWelcome) {
            stavo.appSetting = AppSetting();
            stavo.appSetting->messageWelcome = eventWelcome;
        }
        locate<StavoHelper>()->setStavo(stavo);
        FeaturePage page;
        page.show();
        QTRY_COMPARE(page.text(), shown);
    }
};

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"

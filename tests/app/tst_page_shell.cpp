/*
 * Tests for the page shell: the root layout's body, views and their models, the loading wave,
 * standard icons, a language change and the minimum window size. ProbePage stands in for any page
 * and counts its renders, post-frames and readiness, and probePage() wraps it as the page kind
 * "speaker". showBody builds and shows a RootLayout and flushes its pending render, so the
 * returned body already has a page. eventLoopWakeUps measures how idle the program is. Tests that
 * use locate<> first create an AppRegistry; the widget-only tests do without one.
 */
#include "core/utilities/root_layout_page_helper.h"
#include "core/utilities/window_size_service.h"
#include "i18n/i18n.h"
#include "support/app_registry.h"
#include "support/screenshot.h"
#include "ui/base_view/base_view.h"
#include "ui/home_page/home_page.h"
#include "ui/linear_page_layout/linear_page_layout.h"
#include "ui/loading_progress_wave/loading_progress_wave.h"
#include "ui/theme_data/main_theme.h"
#include "ui/theme_data/standard_icons.h"
#include "ui/login_page/login_page.h"
#include "ui/message_box/message_box.h"
#include "ui/message_box/message_single_action_button.h"
#include "ui/root/root.h"
#include "ui/root_layout/root_layout.h"
#include "ui/root_layout/root_layout_body.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QTest>

namespace {

class ProbeViewMdl : public BaseViewMdl {
public:
    ProbeViewMdl() { ++made; }
    // Shared by every test in the run and never reset, so tests compare it before and after an
    // action, never as an absolute count.
    inline static int made = 0;
    int ready = 0;
};

// Stands for any page: counts its renders and how often it became ready.
class ProbePage : public BaseView<ProbeViewMdl> {
public:
    // Each probe gets its own new model and records it in lastModel; the weak pointer does not
    // keep that model alive after the view goes.
    ProbePage() : BaseView(nullptr, std::make_shared<ProbeViewMdl>()) { lastModel = modelPtr(); }
    int renders = 0;
    int postFrames = 0;
    // The render count at the moment postFrame ran, so a test can check that postFrame came after
    // the last render.
    int rendersAtLastPostFrame = 0;
    inline static std::weak_ptr<ProbeViewMdl> lastModel;

protected:
    // Counts on the model, not the view, so a kept model shows whether it became ready a second
    // time.
    void modelReady() override { ++model().ready; }
    void render() override { ++renders; }
    void postFrame() override
    {
        ++postFrames;
        rendersAtLastPostFrame = renders;
    }
};

Page probePage()
{
    // Every call yields the same kind "speaker", which lets samePageKindKeepsViewAndModel change
    // to an equal kind twice.
    return Page::of<ProbePage>(QStringLiteral("speaker"));
}

// How often the event loop woke up while it ran `ms` milliseconds, not counting the wake-up that
// ends the run.
int eventLoopWakeUps(int ms)
{
    // Flushes events that were already queued so they do not count as wake-ups of the measured
    // run.
    QCoreApplication::processEvents(); // what was pending already
    int wakeUps = 0;
    QEventLoop loop;
    // This timer's firing is the one wake-up subtracted on return.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    const auto counting = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &loop, [&wakeUps] { ++wakeUps; });
    loop.exec();
    QObject::disconnect(counting);
    // For example, 1 counted wake-up (only the timer) gives 0; the clamp keeps a run with no
    // counted wake-ups at 0.
    return std::max(0, wakeUps - 1);
}

RootLayoutBody *showBody(std::unique_ptr<RootLayout> &layout)
{
    // Replaces any earlier layout, which the unique_ptr destroys, so a second call acts like the
    // root rendering a new body.
    layout = std::make_unique<RootLayout>();
    layout->resize(1280, 720);
    layout->show();
    QCoreApplication::processEvents();
    // Renders right away instead of waiting for a later event, so pageKind() and pageView() are
    // ready for the caller.
    layout->body()->renderIfPending();
    return layout->body();
}

} // namespace

class TestPageShell : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Standard pictures are read when drawn, from the nearest file at least as large as asked.
    void standardIconsDrawTheNearestPicture_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("picture");
        QTest::newRow("exact") << 16 << 16;
        QTest::newRow("between: the larger, scaled down") << 20 << 32;
        // Asked 200: the largest file, 128, is drawn at 128 and not scaled up.
        QTest::newRow("above every file: the largest") << 200 << 128;
    }

    void standardIconsDrawTheNearestPicture()
    {
        QFETCH(int, asked);
        QFETCH(int, picture);
        QWidget widget;
        const QIcon icon = standardIcon(QStyle::SP_ArrowBack, &widget);
        const QPixmap drawn = icon.pixmap(QSize(asked, asked));
        // The drawn size is never larger than the file: asked 20 with picture 32 gives 20, asked
        // 200 with picture 128 gives 128.
        const int shown = qMin(asked, picture);
        QCOMPARE(drawn.size(), QSize(shown, shown));
        // Read as a pixmap, as any drawn picture is: the premultiplied form rounds translucent pixels.
        const QPixmap file(QStringLiteral(":/qt-project.org/styles/commonstyle/images/left-%1.png").arg(picture));
        QCOMPARE(drawn.toImage(), file.scaled(shown, shown, Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage());
        // The disabled form must be a different picture from the normal one.
        QVERIFY(icon.pixmap(QSize(asked, asked), QIcon::Disabled).toImage() != drawn.toImage());
    }

    void bodyStartsWithHomeAndKeepsTheChosenPage()
    {
        AppRegistry registry;
        std::unique_ptr<RootLayout> layout;
        auto *body = showBody(layout);
        QCOMPARE(body->pageKind(), QStringLiteral("home"));
        QVERIFY(qobject_cast<HomePage *>(body->pageView()));
        QCOMPARE(layout->topBarArea()->height(), RootLayout::topBarHeight);

        // Kept so the test can see the home model disposed after the page of another kind replaces
        // it.
        const auto homeModel = static_cast<HomePage *>(body->pageView())->modelPtr();
        locate<RootLayoutPageHelper>()->changePage(probePage());
        QTRY_COMPARE(body->pageKind(), QStringLiteral("speaker"));
        QVERIFY(homeModel->isDisposed()); // the page of the old kind went with its model

        // The body is made anew (the root re-rendered): the chosen page stays.
        body = showBody(layout);
        // Waits because the kept page may be set on the new body only after further events.
        QTRY_COMPARE(body->pageKind(), QStringLiteral("speaker"));
    }

    void pageChosenBeforeTheBodyExistsIsShownWhenItAttaches()
    {
        AppRegistry registry;
        // Chosen while no body exists: the helper must hold the choice until a body attaches.
        locate<RootLayoutPageHelper>()->changePage(probePage());
        std::unique_ptr<RootLayout> layout;
        auto *body = showBody(layout);
        QTRY_COMPARE(body->pageKind(), QStringLiteral("speaker"));
    }

    void samePageKindKeepsViewAndModel()
    {
        AppRegistry registry;
        std::unique_ptr<RootLayout> layout;
        auto *body = showBody(layout);
        const auto helper = locate<RootLayoutPageHelper>();
        helper->changePage(probePage());
        QTRY_COMPARE(body->pageKind(), QStringLiteral("speaker"));
        auto *shown = static_cast<ProbePage *>(body->pageView());
        QTRY_VERIFY(shown->renders >= 1);
        const int madeBefore = ProbeViewMdl::made;
        // The counts from before the second change, to measure what that change did.
        const int rendersBefore = shown->renders;

        helper->changePage(probePage());
        QTRY_VERIFY(shown->renders > rendersBefore); // shown anew: it renders again...
        QCOMPARE(body->pageView(), shown);            // ...in the same view
        QCOMPARE(ProbeViewMdl::made, madeBefore);     // no new model was made for it
        QCOMPARE(shown->modelPtr()->ready, 1);        // and the kept one did not become ready again
    }

    void notificationsCoalesceIntoOneRenderFollowedByPostFrame()
    {
        // Needs no registry: the probe page is shown on its own as a top-level window.
        ProbePage page;
        page.show();
        QTRY_COMPARE(page.postFrames, 1);
        QCOMPARE(page.renders, 1);
        // Two notifications in a row must lead to a single render, not two.
        page.model().notifyListeners();
        page.model().notifyListeners();
        QTRY_COMPARE(page.postFrames, 2);
        QCOMPARE(page.renders, 2);
        // Proves that postFrame ran after the coalesced render and not between renders.
        QCOMPARE(page.rendersAtLastPostFrame, 2);
    }

    void viewDisposesItsModelWhenItGoes()
    {
        std::shared_ptr<ProbeViewMdl> model;
        {
            ProbePage page;
            model = page.modelPtr();
            QVERIFY(!model->isDisposed());
        }
        // Leaving the scope destroyed the page; the model is still held here, yet disposed.
        QVERIFY(model->isDisposed());
    }

    void linearPageLayoutAndLoadingWave()
    {
        auto *first = new QLabel(QStringLiteral("first"));
        std::unique_ptr<LinearPageLayout> page(LinearPageLayout::defaultAppBar(QStringLiteral("Settings"), {first, new LoadingProgressWave}));
        page->resize(600, 300);
        page->show();
        QCOMPARE(page->appBar()->findChild<QLabel *>(QStringLiteral("appBarTitle"))->text(), QStringLiteral("Settings"));
        QCOMPARE(first->x(), 0); // start edge, no outer spacing
        saveScreenshot(page.get(), QStringLiteral("linear_page_layout"));

        // With no color given, the wave uses the theme's primary color.
        QCOMPARE(LoadingProgressWave().color(), mainTheme().primary);
        QCOMPARE(LoadingProgressWave(mainTheme().darkPrimary).color(), mainTheme().darkPrimary);
        QCOMPARE(LoadingProgressWave().sizeHint().height(), 30);
        // Samples two full cycles in steps of 100 ms; each bar's scale stays within 0.4 to 1.0,
        // with 1e-9 of slack for rounding.
        for (qint64 t = 0; t <= 2400; t += 100) {
            for (int bar = 0; bar < LoadingProgressWave::barCount; ++bar) {
                const auto scale = LoadingProgressWave::barScale(bar, t);
                QVERIFY(scale >= 0.4 - 1e-9 && scale <= 1.0 + 1e-9);
                QCOMPARE(scale, LoadingProgressWave::barScale(bar, t + 1200)); // one cycle every 1.2 s
            }
        }
        // At 300 ms the first two bars differ, so the bars are out of phase with each other.
        QVERIFY(LoadingProgressWave::barScale(0, 300) != LoadingProgressWave::barScale(1, 300)); // a wave, not a pulse
    }

    // A page that holds a wave it does not show (the event-ID entry between checks) lets the
    // program sleep; a shown wave animates.
    void hiddenLoadingWaveDoesNotWakeTheProgram()
    {
        QWidget page;
        // The wave is a child of the page, created and then hidden before the page is first shown.
        auto *wave = new LoadingProgressWave(std::nullopt, &page);
        wave->hide();
        page.resize(400, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(eventLoopWakeUps(500), 0);
        wave->show();
        QVERIFY(eventLoopWakeUps(500) > 0);
        // Hiding the page also hides the now-shown wave, and the program must go idle again.
        page.hide();
        QCOMPARE(eventLoopWakeUps(500), 0);
    }

    void languageChangeRendersEveryScreenAtOnce()
    {
        AppRegistry registry;
        // The full root is shown so the body and its page exist.
        Root root;
        root.resize(1280, 720);
        root.show();
        locate<RootLayoutPageHelper>()->changePage(probePage());
        QTRY_COMPARE(root.layout()->body()->pageKind(), QStringLiteral("speaker"));
        auto *page = static_cast<ProbePage *>(root.layout()->body()->pageView());
        QTRY_VERIFY(page->renders >= 1);
        const int rendersBefore = page->renders;

        // A second screen, outside the root's own tree.
        MessageBox box;
        // A five-second countdown whose label shows the remaining seconds, here "OK (5)".
        box.setMessage(std::make_shared<MessageSingleAction>(QStringLiteral("x"), MessageStatus::tips, std::chrono::seconds(5),
                                                             [] {}));
        box.show();
        QCOMPARE(box.actionButton()->text(), QStringLiteral("OK (5)"));

        const QLocale zhTW(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
        locate<RootViewMdl>()->changeLocale(zhTW);
        // The box is not in the root's tree, yet its label must follow the new locale.
        QTRY_COMPARE(box.actionButton()->text(), QStringLiteral("確定 (5)"));
        QTRY_VERIFY(page->renders > rendersBefore);
        QCOMPARE(I18n::of().labelSettings(), QStringLiteral("設定"));

        // Switches back to English and checks that the box follows again.
        locate<RootViewMdl>()->changeLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        QTRY_COMPARE(box.actionButton()->text(), QStringLiteral("OK (5)"));
    }

    void homePageScreenshot()
    {
        AppRegistry registry;
        Root root;
        root.resize(1280, 720);
        root.show();
        // Waits until the body shows the home page before the screenshot is taken.
        QTRY_VERIFY(qobject_cast<HomePage *>(root.layout()->body()->pageView()));
        saveScreenshot(&root, QStringLiteral("home_page_signed_out"));
    }

    void minimumWindowSizeNeedsAScreen_data()
    {
        QTest::addColumn<bool>("onScreen");
        QTest::newRow("on a screen") << true;
        QTest::newRow("no screen") << false;
    }

    void minimumWindowSizeNeedsAScreen()
    {
        QFETCH(bool, onScreen);
        auto window = std::make_shared<FakeWindowInfo>();
        if (!onScreen)
            window->info.screenFrame.reset();
        runTask(WindowSizeService(window).initialize());
        // A minimum size is set only when there is a screen, and then it is 1300 by 700.
        QCOMPARE(window->minimumSize.has_value(), onScreen);
        if (onScreen)
            QCOMPARE(*window->minimumSize, QSize(1300, 700));
    }
};

// QTEST_MAIN creates a full QApplication, which the widget tests need.
QTEST_MAIN(TestPageShell)
#include "tst_page_shell.moc"

// The settings page, the language page and the debug page, offscreen, under the real root.

#include "i18n/i18n.h"
#include "nv_app_config/app_config_service.h"
#include "nv_version_service/version_service.h"
#include "support/app_registry.h"
#include "support/screenshot.h"
#include "ui/root/root.h"
#include "ui/root/root_view_mdl.h"
#include "ui/root_layout/root_layout.h"
#include "ui/root_layout/root_layout_body.h"
#include "ui/settings_debug/settings_debug.h"
#include "ui/settings_language/settings_language.h"
#include "ui/settings_list/settings_list.h"
#include "ui/settings_page/settings_page.h"
#include "ui/top_bar/top_bar.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// Looks up the top bar's button named "settingsMenu" below the root's layout. The result is null
// until the top bar has built that button, so callers poll it before they use it.
QAbstractButton *settingsMenu(const Root &root)
{
    return root.layout()->topBarArea()->findChild<QAbstractButton *>(QStringLiteral("settingsMenu"));
}

// Reads the text of the page's QLabel named "appBarTitle". The label must already exist, because
// the findChild result is used directly.
QString appBarTitle(const QWidget &page)
{
    return page.findChild<QLabel *>(QStringLiteral("appBarTitle"))->text();
}

// Opens the settings page from the top menu, as the operator does.
void openSettings(Root &root, SettingsPage *&page)
{
    // Waits until the top bar has built the menu button, since clicking through a null result is
    // not possible.
    QTRY_VERIFY(settingsMenu(root));
    settingsMenu(root)->click();
    // The assignment sits inside the polled condition, so it is redone on each retry. It leaves
    // `page` holding the body's page view once that view is a SettingsPage. The extra parentheses
    // keep it one expression for the macro.
    QTRY_VERIFY((page = qobject_cast<SettingsPage *>(root.layout()->body()->pageView())));
    // The page counts as ready only once its language tile exists. The tests read that tile right
    // after this returns.
    QTRY_VERIFY(page->languageTile());
}

QStringList menuTexts(const QMenu &menu)
{
    // Collects the texts of every non-separator action in menu order. The checks need exactly the
    // wording a user sees.
    QStringList texts;
    for (const auto *action : menu.actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
    return texts;
}

// The registry as start-up fills it and the root window over it, shown.
struct ShownRoot {
    // Declared before `root`, so the registry is built first and destroyed last. Its registered
    // services therefore exist for the root's whole life.
    AppRegistry registry;
    Root root;

    ShownRoot()
    {
        // A fixed size keeps every screenshot the same shape whatever the screen.
        root.resize(1280, 720);
        root.show();
    }
};

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty QString stands for a part the package does not report. Each row gives the exact
    // title the version tile must show.
    void versionRow_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("row");
        QTest::newRow("known") << QStringLiteral("1.3.13") << QStringLiteral("38") << QStringLiteral("Version: 1.3.13 (38)");
        // With no build number the space before the bracket remains: "1.3.13" with an empty build
        // gives "Version: 1.3.13 ".
        QTest::newRow("no build number") << QStringLiteral("1.3.13") << QString() << QStringLiteral("Version: 1.3.13 ");
        // An empty version shows "Unknown", again with the trailing space.
        QTest::newRow("not reported yet") << QString() << QString() << QStringLiteral("Version: Unknown ");
    }

    void versionRow()
    {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, row);
        // Fills the locator, so locate<AppConfigService>() below finds a configuration.
        AppRegistry registry;
        // Loads English explicitly, so the expected English titles hold whatever locale an earlier
        // test or the host left behind.
        GeneratedLocalizationsDelegate::pick(QLocale(QLocale::English, QLocale::UnitedStates));
        GeneratedLocalizationsDelegate::load(QLocale(QLocale::English, QLocale::UnitedStates));
        // The lambda copies the row's version and build, so each row's service reports that row's
        // PackageInfo.
        auto versions = std::make_shared<VersionService>([=] { return PackageInfo{version, build}; });
        auto model = std::make_shared<SettingsPageViewMdl>(versions, locate<AppConfigService>());
        // The page is built alone, without a root, from a model that holds the row's version
        // service.
        SettingsPage page(nullptr, model);
        page.show();
        QTRY_VERIFY(page.versionTile());
        // Polled because the tile's title may be filled after the page is first shown.
        QTRY_COMPARE(page.versionTile()->titleLabel()->text(), row);
    }

    void rowsAndTheOpenHintsCacheSwitch()
    {
        // A fresh registry and shown root for this test alone.
        ShownRoot shown;
        auto &root = shown.root;
        SettingsPage *page = nullptr;
        openSettings(root, page);
        QVERIFY(page && page->languageTile());
        QCOMPARE(appBarTitle(*page), I18n::of().labelSettings());
        QCOMPARE(page->languageTile()->titleLabel()->text(), I18n::of().labelLanguage());
        QCOMPARE(page->languageTile()->valueLabel()->text(), I18n::of().settingsPageLanguageName());
        QCOMPARE(page->debugTile()->titleLabel()->text(), QStringLiteral("Debug"));

        // Off without the setting; a toggle stores it and the row shows it.
        const auto config = locate<AppConfigService>();
        // A fresh registry starts with the switch off, and the row must agree with the stored
        // value.
        QVERIFY(!config->openHintsCache());
        QVERIFY(!page->openHintsCacheTile()->switchBox()->isChecked());
        // Clicking the whole tile, not only its switch box, must toggle the setting.
        page->openHintsCacheTile()->click();
        QTRY_VERIFY(config->openHintsCache());
        // The tile is fetched again and checked for null on each poll before its box is read.
        QTRY_VERIFY(page->openHintsCacheTile() && page->openHintsCacheTile()->switchBox()->isChecked());

        // The debug row opens the debug page over the whole window, top bar included; back closes it.
        page->debugTile()->click();
        // topPage() is the widget in front. The debug page stands in front of the whole layout, so
        // the layout must be hidden.
        auto *debug = qobject_cast<SettingsDebug *>(root.topPage());
        QVERIFY(debug);
        // Nothing has run on the debug page yet, so its progress text starts empty.
        QCOMPARE(debug->progress()->text(), QString());
        QVERIFY(!root.layout()->isVisible());
        debug->findChild<QAbstractButton *>(QStringLiteral("appBarBack"))->click();
        // Going back makes the layout the top page again.
        QTRY_COMPARE(root.topPage(), root.layout());
    }

    // Picking each language from the language page: every screen follows at once, Qt's own texts
    // too, the pick is stored and the next start shows it.
    void pickingALanguage_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("languageName");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QString>("countryCode");
        // Each row starts in the language the one before picked.
        QTest::newRow("Traditional Chinese") << QStringLiteral("language_zh_TW") << QStringLiteral("設定") << QStringLiteral("繁體中文")
                                             << QStringLiteral("確定") << QStringLiteral("取消") << QStringLiteral("復原(&U)") << QStringLiteral("TW");
        // The expected Undo text comes from Qt's own translations for this language, not from the
        // app's strings.
        QTest::newRow("Simplified Chinese") << QStringLiteral("language_zh_CN") << QStringLiteral("設定") << QStringLiteral("簡体中文")
                                            << QStringLiteral("确定") << QStringLiteral("取消") << QStringLiteral("撤消(&U)") << QStringLiteral("CN");
        // Being the last row, this one ends the run back in English for anything after it.
        QTest::newRow("English") << QStringLiteral("language_en_US") << QStringLiteral("Settings") << QStringLiteral("English")
                                 << QStringLiteral("OK") << QStringLiteral("Cancel") << QStringLiteral("&Undo") << QStringLiteral("US");
    }

    void pickingALanguage()
    {
        QFETCH(QString, tile);
        QFETCH(QString, settings);
        QFETCH(QString, languageName);
        QFETCH(QString, ok);
        QFETCH(QString, cancel);
        QFETCH(QString, undo);
        QFETCH(QString, countryCode);
        // Each row builds a new root, yet the loaded language carries over from the row before, as
        // the data notes.
        ShownRoot shown;
        auto &root = shown.root;
        SettingsPage *page = nullptr;
        openSettings(root, page);
        QVERIFY(page && page->languageTile());
        // A standard dialog's buttons and a text field's menu, made before the switch.
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QLineEdit field;
        field.setText(QStringLiteral("x"));
        field.setModified(true);

        page->languageTile()->click();
        auto *languages = qobject_cast<SettingsLanguage *>(root.topPage());
        QVERIFY(languages);
        // The language page must offer exactly three languages, one per data row.
        QCOMPARE(languages->tiles().size(), 3);
        QTRY_VERIFY(!languages->tiles().isEmpty());
        SettingsTile *picked = nullptr;
        // Counts the check marks before the pick; exactly one tile, the current language, may
        // carry one.
        int checked = 0;
        for (auto *candidate : languages->tiles()) {
            checked += candidate->hasCheckMark() ? 1 : 0;
            // Tiles are told apart by object name, such as "language_zh_TW".
            if (candidate->objectName() == tile)
                picked = candidate;
        }
        QCOMPARE(checked, 1);
        QVERIFY(picked);
        picked->click();

        // The page closes and everything under it speaks the new language.
        QTRY_COMPARE(root.topPage(), root.layout());
        QTRY_COMPARE(settingsMenu(root)->text(), settings);
        // The settings page is looked up again from the body before it is read.
        page = qobject_cast<SettingsPage *>(root.layout()->body()->pageView());
        QVERIFY(page);
        QTRY_COMPARE(appBarTitle(*page), settings);
        QTRY_COMPARE(page->languageTile()->valueLabel()->text(), languageName);
        // Polled because the box retranslates its buttons on event delivery. Once Ok has changed,
        // Cancel is compared at once.
        QTRY_COMPARE(buttons.button(QDialogButtonBox::Ok)->text(), ok);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), cancel);
        // createStandardContextMenu hands ownership to the caller, so the unique_ptr deletes the
        // menu.
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        // On failure the message lists every menu text joined by '|'.
        QVERIFY2(menuTexts(*menu).contains(undo), qPrintable(menuTexts(*menu).join(QLatin1Char('|'))));

        // The check mark moved to exactly the picked tile.
        page->languageTile()->click();
        languages = qobject_cast<SettingsLanguage *>(root.topPage());
        QVERIFY(languages);
        QTRY_VERIFY(!languages->tiles().isEmpty());
        for (auto *candidate : languages->tiles())
            QCOMPARE(candidate->hasCheckMark(), candidate->objectName() == tile);
        // mid(9) drops the 9 characters of "language_", so "language_zh_TW" names the screenshot
        // "settings_language_zh_TW".
        saveScreenshot(&root, QStringLiteral("settings_language_") + tile.mid(9));
        languages->findChild<QAbstractButton *>(QStringLiteral("appBarBack"))->click();
        QTRY_COMPARE(root.topPage(), root.layout());
        saveScreenshot(&root, QStringLiteral("settings_page_") + tile.mid(9));
        // Uses the settings page found after the switch to open the debug page for its screenshot
        // in this language.
        page->debugTile()->click();
        QVERIFY(qobject_cast<SettingsDebug *>(root.topPage()));
        saveScreenshot(&root, QStringLiteral("settings_debug_") + tile.mid(9));

        // Stored, and the next start takes it up.
        QCOMPARE(locate<AppConfigService>()->readText(AppConfigKeys::countryCode), countryCode);
        // Resets and sets up the locator again over the same host plugins, as the next start
        // would. The start locale must then name the picked tile, e.g. "zh_TW".
        Locator::instance().reset();
        registerHostPlugins(shown.registry.host.plugins());
        runTask(setupLocator());
        QCOMPARE(locate<RootViewMdl>()->startLocale().name(), tile.mid(9));
    }

    void unknownLanguageChangesNothing()
    {
        // The registry and a root are needed because the language change goes through the root's
        // view model.
        AppRegistry registry;
        Root root; // the language changes through the root
        const auto before = GeneratedLocalizationsDelegate::currentLocale();
        auto model = std::make_shared<SettingsLanguageViewMdl>(locate<AppConfigService>(), locate<RootViewMdl>());
        // "fr"/"FR" is not one of the offered languages, so the loaded locale stays as it was and
        // no locale is stored.
        runTask(model->changeLanguage(QStringLiteral("fr"), QStringLiteral("FR")));
        QCOMPARE(GeneratedLocalizationsDelegate::currentLocale(), before);
        // locale() is empty because nothing was stored.
        QVERIFY(!locate<AppConfigService>()->locale());

        // Codes are matched without regard to case.
        runTask(model->changeLanguage(QStringLiteral("ZH"), QStringLiteral("tw")));
        QVERIFY(model->isSeleted(QStringLiteral("zh"), QStringLiteral("TW")));
        QCOMPARE(locate<AppConfigService>()->locale()->name(), QStringLiteral("zh_TW"));
    }
};

// Runs the private slots in their declared order, which the language rows rely on. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"

/*
 * Checks GeneratedLocalizationsDelegate: how a system locale is matched to a catalogue, that
 * support is judged by language, that the first load fixes the current locale, that a picked
 * language wins on the next load, that untranslated keys fall back to English, and that parameters
 * go in as plain text. The catalogue is process-wide, so later cases start from the state that
 * earlier ones left, and the order of the slots matters. No widgets are used, so the test runs
 * without a GUI.
 */
#include "i18n/i18n.h"

#include <QTest>

class TestI18n : public QObject {
    Q_OBJECT

    static QLocale zhTW() { return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan); }
    static QLocale zhCN() { return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China); }

private Q_SLOTS:
    // With no exact catalogue, a locale goes to one of its language's catalogues, ignoring script
    // and country: a Traditional Han Hong Kong locale gets zh_CN, not zh_TW. A language with no
    // catalogue at all gets en_US.
    void systemLocaleIsMatched_data()
    {
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("en_US");
        QTest::newRow("exact zh_TW") << zhTW() << QStringLiteral("zh_TW");
        QTest::newRow("British English by language") << QLocale(QLocale::English, QLocale::UnitedKingdom) << QStringLiteral("en_US");
        QTest::newRow("Hong Kong by language") << QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong)
                                               << QStringLiteral("zh_CN");
        QTest::newRow("French falls back to the first") << QLocale(QLocale::French, QLocale::France) << QStringLiteral("en_US");
    }

    void systemLocaleIsMatched()
    {
        QFETCH(QLocale, system);
        QFETCH(QString, expected);
        QCOMPARE(GeneratedLocalizationsDelegate::resolve(system).name(), expected);
    }

    void supportIsByLanguageAlone()
    {
        // Australia and Singapore have no catalogue of their own but count as supported through
        // their language; French does not.
        QVERIFY(GeneratedLocalizationsDelegate::isSupported(QLocale(QLocale::English, QLocale::Australia)));
        QVERIFY(GeneratedLocalizationsDelegate::isSupported(QLocale(QLocale::Chinese, QLocale::Singapore)));
        QVERIFY(!GeneratedLocalizationsDelegate::isSupported(QLocale(QLocale::French, QLocale::France)));
    }

    // One process-wide catalogue: the cases run in order, as a session would.
    void firstLoadFixesTheCurrentLocale()
    {
        // This must be the first load in the process; any earlier load would already have set a
        // current locale.
        QVERIFY(!GeneratedLocalizationsDelegate::currentLocale());
        const auto &i18n = GeneratedLocalizationsDelegate::load(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(i18n.catalogue(), QStringLiteral("en_US"));
        QCOMPARE(I18n::of().labelSettings(), QStringLiteral("Settings"));
        // The version and build number are put in order into the title after the product name.
        QCOMPARE(I18n::of().topBarTitle(QStringLiteral("1.3.13"), QStringLiteral("(38)")), QStringLiteral("Stavo v.1.3.13 (38)"));
        // A later load with another locale keeps the current one.
        QCOMPARE(GeneratedLocalizationsDelegate::load(zhTW()).catalogue(), QStringLiteral("en_US"));
        // With nothing picked, a load leaves no reload pending.
        QVERIFY(!GeneratedLocalizationsDelegate::shouldReload());
    }

    void pickedLanguageWinsOnReload_data()
    {
        QTest::addColumn<QLocale>("picked");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("languageName");
        // Both Chinese catalogues give the same Settings label; only the language name tells them
        // apart.
        QTest::newRow("zh_TW") << zhTW() << QStringLiteral("設定") << QStringLiteral("繁體中文");
        QTest::newRow("zh_CN") << zhCN() << QStringLiteral("設定") << QStringLiteral("簡体中文");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("Settings") << QStringLiteral("English");
    }

    void pickedLanguageWinsOnReload()
    {
        QFETCH(QLocale, picked);
        QFETCH(QString, settings);
        QFETCH(QString, languageName);
        // Picking only marks a reload as pending; the next load then uses the pick instead of the
        // locale it is given and clears the mark.
        GeneratedLocalizationsDelegate::pick(picked);
        QVERIFY(GeneratedLocalizationsDelegate::shouldReload());
        // The toolkit passes its own locale; the pick decides.
        GeneratedLocalizationsDelegate::load(QLocale(QLocale::French, QLocale::France));
        QVERIFY(!GeneratedLocalizationsDelegate::shouldReload());
        QCOMPARE(I18n::of().labelSettings(), settings);
        QCOMPARE(I18n::of().settingsPageLanguageName(), languageName);
    }

    void untranslatedKeysShowEnglish()
    {
        GeneratedLocalizationsDelegate::pick(zhTW());
        // The pick comes first, since a load alone keeps the current locale, as the first case
        // shows.
        GeneratedLocalizationsDelegate::load(zhTW());
        QCOMPARE(I18n::of().labelOk(), QStringLiteral("確定"));
        QCOMPARE(I18n::of().settingsPageVersion(QStringLiteral("1.3.13"), QStringLiteral("(38)")), QStringLiteral("版本: 1.3.13 (38)"));
        // The zh_TW catalogue translates the OK label and the version line but not these keys,
        // which show in English with their parameters filled in.
        QCOMPARE(I18n::of().featurePageWelcome(), QStringLiteral("Welcome"));
        QCOMPARE(I18n::of().sessionPageDownloadingProgress(QStringLiteral("42"), QStringLiteral("3.5")),
                 QStringLiteral("Downloading 42% of 3.5MB"));
        QCOMPARE(I18n::of().socketStatusHeaderConnected(QStringLiteral("DEMO"), QStringLiteral("https://s"), QStringLiteral("s3"),
                                                        QStringLiteral("f"), QStringLiteral("u")),
                 QStringLiteral("EventID: DEMO, Server: https://s, Engine: s3, Folder: f, UUID: u"));
    }

    void parametersAreInsertedAsPlainText()
    {
        // A parameter that itself looks like a placeholder is not expanded again.
        QCOMPARE(I18n::of().speakerPageLabelSessionCode(QStringLiteral("%1-A")), QStringLiteral("Session Code: %1-A"));
        // An integer parameter is written in plain decimal.
        QCOMPARE(I18n::of().sessionPageTimeout(60), QStringLiteral("60 seconds until timeout"));
    }
};

QTEST_GUILESS_MAIN(TestI18n)
#include "tst_i18n.moc"

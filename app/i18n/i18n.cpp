/*
 * Keeps the program's translators in one process-wide state and swaps them when a locale is
 * loaded. pick records the operator's locale and flags a reload; load turns the current locale
 * into a catalogue name, rebuilds the I18n value and installs the layers: English once at the
 * bottom, a Chinese catalogue when chosen, then Qt's own texts. Each I18n text method looks its
 * message id up through qtTrId in whatever is installed and fills placeholders with arg.
 * supportedLocales, resolve and isSupported match a system locale against the three supported
 * ones.
 */
#include "i18n.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

// Translators stay installed only while their objects live, so they are held here for the whole
// run.
struct CatalogueState {
    // Empty until the first load or pick.
    std::optional<QLocale> current;
    // Set by pick and cleared by load, so shouldReload reports a pick not yet applied.
    bool reload = false;
    // The texts object from the last load; it stays default-built before any load.
    I18n loaded;
    // The English catalogue always sits under the chosen one, so untranslated keys show English.
    std::unique_ptr<QTranslator> english;
    std::unique_ptr<QTranslator> chosen;
    // Qt's own texts (standard buttons and dialogs, context menus of text fields) in the same language.
    std::unique_ptr<QTranslator> toolkit;
};

// A function-local static, built on first use by whichever function asks first.
CatalogueState &state()
{
    static CatalogueState catalogueState;
    return catalogueState;
}

// en_US, zh_CN and zh_TW map to themselves; en_GB maps to en_US, zh_HK to zh_CN, and fr_FR to
// "en", for which install adds no catalogue of its own.
QString catalogueFor(const QLocale &locale)
{
    const auto name = locale.name(); // "en_US", "zh_TW", ...
    if (name == QStringLiteral("en_US") || name == QStringLiteral("zh_CN") || name == QStringLiteral("zh_TW"))
        return name;
    if (locale.language() == QLocale::English)
        return QStringLiteral("en_US");
    if (locale.language() == QLocale::Chinese)
        return QStringLiteral("zh_CN");
    return QStringLiteral("en");
}

// A failed load only warns: the empty translator is still returned and installed, and as it
// translates nothing, lookups fall through to the layers beneath it.
std::unique_ptr<QTranslator> translatorFor(const QString &catalogue)
{
    auto translator = std::make_unique<QTranslator>();
    // For example, catalogue "zh_TW" loads ":/i18n/stavo_zh_TW.qm" from the program's resources.
    if (!translator->load(QStringLiteral(":/i18n/stavo_") + catalogue + QStringLiteral(".qm")))
        qWarning("I18n: catalogue %s is missing", qPrintable(catalogue));
    return translator;
}

void ensureEnglish()
{
    auto &s = state();
    // Installed on the first call only and never removed, so it stays the last translator Qt
    // consults, beneath every later one.
    if (!s.english) {
        s.english = translatorFor(QStringLiteral("en_US"));
        QCoreApplication::installTranslator(s.english.get());
    }
}

// Qt's translations of its own texts: beside the program when deployed with it, else Qt's own folder.
std::unique_ptr<QTranslator> toolkitTranslatorFor(const QString &catalogue)
{
    // The program's own translations folder comes first, so a copy deployed with it wins over Qt's
    // installation folder.
    const QStringList folders{QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    auto translator = std::make_unique<QTranslator>();
    for (const auto &folder : folders) {
        // "qtbase_en_US" falls back to "qtbase_en".
        if (translator->load(QStringLiteral("qtbase_") + catalogue, folder))
            return translator;
    }
    qWarning("I18n: Qt's translation for %s is missing", qPrintable(catalogue));
    // A null result tells install to send the language-change event itself.
    return nullptr;
}

void install(const QString &catalogue)
{
    auto &s = state();
    // Only the chosen and toolkit layers are removed and released; the English layer stays.
    for (auto *previous : {s.chosen.get(), s.toolkit.get()})
        if (previous)
            QCoreApplication::removeTranslator(previous);
    s.chosen.reset();
    s.toolkit.reset();
    ensureEnglish();
    // Only Chinese catalogues get a layer of their own; "en_US" and "en" rely on the English layer
    // alone.
    if (catalogue.startsWith(QStringLiteral("zh"))) {
        s.chosen = translatorFor(catalogue);
        QCoreApplication::installTranslator(s.chosen.get());
    }
    // After the program's catalogue, so that both change together.
    s.toolkit = toolkitTranslatorFor(catalogue == QStringLiteral("en") ? QStringLiteral("en_US") : catalogue);
    if (s.toolkit) {
        // Installing a translator makes Qt deliver the language-change event, so screens
        // re-render.
        QCoreApplication::installTranslator(s.toolkit.get());
    } else {
        // Installing nothing new sends no change event; every screen must re-render all the same.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    }
}

QString text(const char *id)
{
    // Texts asked for before the first load (a view made outside the root) are English.
    ensureEnglish();
    // qtTrId consults the installed translators, newest first; an id that none of them knows comes
    // back as the id text itself.
    return qtTrId(id);
}

} // namespace

const I18n &I18n::of()
{
    // load assigns into this same object, so a held reference sees each new load.
    return state().loaded;
}

// clang-format off
QString I18n::labelOk() const { return text("label__ok"); }
QString I18n::labelCancel() const { return text("label__cancel"); }
QString I18n::labelSettings() const { return text("label__settings"); }
QString I18n::labelLanguage() const { return text("label__language"); }
QString I18n::labelUnknown() const { return text("label__unknown"); }
QString I18n::labelYes() const { return text("label__yes"); }
QString I18n::labelNo() const { return text("label__no"); }
// Placeholders are filled in order: %1 takes the version and %2 the build.
QString I18n::settingsPageVersion(const QString &version, const QString &build) const { return text("settingsPage__version").arg(version, build); }
QString I18n::settingsPageLanguageName() const { return text("settingsPage__languageName"); }
QString I18n::settingsLanguagePleaseSelect() const { return text("settingsLanguage__pleaseSelect"); }
QString I18n::topBarTitle(const QString &version, const QString &build) const { return text("topBar__title").arg(version, build); }
QString I18n::topMenuSessionRoom() const { return text("topMenu__sessionRoom"); }
QString I18n::topMenuUploadPresentation() const { return text("topMenu__uploadPresentation"); }
QString I18n::topMenuRefresh() const { return text("topMenu__refresh"); }
QString I18n::featurePageWelcome() const { return text("featurePage__welcome"); }
QString I18n::loginPageLogin() const { return text("login_page__login"); }
QString I18n::loginPageSwitchCongress() const { return text("login_page__switchCongress"); }
QString I18n::loginPageInvalidUrl() const { return text("login_page__invalid_url"); }
QString I18n::sessionPageNoSession() const { return text("sessionPage__noSession"); }
QString I18n::sessionPageUploadedTopics() const { return text("sessionPage__uploadedTopics"); }
QString I18n::sessionPageChairs() const { return text("sessionPage__chairs"); }
QString I18n::sessionPageUnknownSubspecialty() const { return text("sessionPage__unknownSubspecialty"); }
QString I18n::sessionPageUnknownTheme() const { return text("sessionPage__unknownTheme"); }
QString I18n::sessionPageNone() const { return text("sessionPage__none"); }
QString I18n::sessionPageSelectTopic() const { return text("sessionPage__selectTopic"); }
QString I18n::sessionPagePresentationFiles() const { return text("sessionPage__presentationFiles"); }
QString I18n::sessionPageUnknownFileName() const { return text("sessionPage__unknownFileName"); }
QString I18n::sessionPageDate() const { return text("sessionPage__date"); }
QString I18n::sessionPagePlay() const { return text("sessionPage__play"); }
QString I18n::sessionPageDownloaded() const { return text("sessionPage__downloaded"); }
QString I18n::sessionPageFailed() const { return text("sessionPage__failed"); }
QString I18n::sessionPageAllFilesDownloaded() const { return text("sessionPage__allFilesDownloaded"); }
// The count fills %1 through arg(int), with no locale grouping of digits.
QString I18n::sessionPageDownloadingCounter(int count) const { return text("sessionPage__downloadingCounter").arg(count); }
QString I18n::sessionPageNonDownloadingCounter(int count) const { return text("sessionPage__nonDownloadingCounter").arg(count); }
QString I18n::sessionPageDownloadingProgress(const QString &percent, const QString &megabytes) const { return text("sessionPage__downloadingProgress").arg(percent, megabytes); }
QString I18n::sessionPageTimeout(int seconds) const { return text("sessionPage__timeout").arg(seconds); }
QString I18n::sessionPageTimerNotConnected() const { return text("sessionPage__timerNotConnected"); }
QString I18n::sessionPageTimerRoomNotJoined(const QString &room) const { return text("sessionPage__timerRoomNotJoined").arg(room); }
QString I18n::sessionPageTimerNoRoom() const { return text("sessionPage__timerNoRoom"); }
QString I18n::sessionPageOfflineProgramme(const QString &time) const { return text("sessionPage__offlineProgramme").arg(time); }
QString I18n::sessionPageDownloadAll() const { return text("sessionPage__downloadAll"); }
// Chained arg calls: ready fills the lowest placeholder, then total the next, so 3 and 5 fill %1
// and %2.
QString I18n::sessionPageFilesReady(int ready, int total) const { return text("sessionPage__filesReady").arg(ready).arg(total); }
QString I18n::hallStatusReady() const { return text("hallStatus__ready"); }
QString I18n::hallStatusWorking() const { return text("hallStatus__working"); }
QString I18n::hallStatusNeedsAttention() const { return text("hallStatus__needsAttention"); }
QString I18n::hallStatusLinks(const QString &main, const QString &timer) const { return text("hallStatus__links").arg(main, timer); }
QString I18n::hallStatusConnected() const { return text("hallStatus__connected"); }
QString I18n::hallStatusNotConnected() const { return text("hallStatus__notConnected"); }
QString I18n::hallStatusProgrammeLoaded(const QString &time) const { return text("hallStatus__programmeLoaded").arg(time); }
QString I18n::hallStatusProgrammeNotLoaded() const { return text("hallStatus__programmeNotLoaded"); }
QString I18n::hallStatusFirstMissing(const QString &filesReady, const QString &name) const { return text("hallStatus__firstMissing").arg(filesReady, name); }
QString I18n::hallStatusFreeDisk(const QString &size) const { return text("hallStatus__freeDisk").arg(size); }
QString I18n::hallStatusDiskShort(const QString &size) const { return text("hallStatus__diskShort").arg(size); }
QString I18n::sessionPageThisComputerIsTheHall() const { return text("sessionPage__thisComputerIsTheHall"); }
QString I18n::sessionPageHallNone() const { return text("sessionPage__hallNone"); }
QString I18n::sessionPageFollowProgramme() const { return text("sessionPage__followProgramme"); }
QString I18n::sessionPageHallFirstDay(const QString &date) const { return text("sessionPage__hallFirstDay").arg(date); }
// The five strings fill %1 to %5 in the order given.
QString I18n::socketStatusHeaderConnected(const QString &eventCode, const QString &server, const QString &engine, const QString &folder, const QString &device) const { return text("socketStatusHeader__connected").arg(eventCode, server, engine, folder, device); }
QString I18n::socketStatusHeaderNotConnected(const QString &server) const { return text("socketStatusHeader__notConnected").arg(server); }
QString I18n::speakerPageConfirmRemoval() const { return text("speakerPage__confirmRemoval"); }
QString I18n::speakerPageDelete() const { return text("speakerPage__delete"); }
QString I18n::speakerPageSearch() const { return text("speakerPage__search"); }
QString I18n::speakerPageLabelSessionCode(const QString &code) const { return text("speakerPage__labelSessionCode").arg(code); }
QString I18n::speakerPageLabelSequence(const QString &sequence) const { return text("speakerPage__labelSequence").arg(sequence); }
QString I18n::speakerPageLabelDuration(const QString &minutes) const { return text("speakerPage__labelDuration").arg(minutes); }
QString I18n::speakerPageLabelQAndADuration(const QString &minutes) const { return text("speakerPage__labelQAndADuration").arg(minutes); }
// clang-format on

const QList<QLocale> &GeneratedLocalizationsDelegate::supportedLocales()
{
    // Built once; the order matters, since resolve falls back to the first entry, US English.
    static const QList<QLocale> locales{
        QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China),
        QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan),
    };
    return locales;
}

QLocale GeneratedLocalizationsDelegate::resolve(const QLocale &system)
{
    const auto &supported = supportedLocales();
    // First pass, same language and territory: a system zh_TW gets Traditional Chinese.
    for (const auto &locale : supported) {
        if (locale.language() == system.language() && locale.territory() == system.territory())
            return locale;
    }
    // Second pass, language only: en_GB gets US English and zh_HK gets Simplified Chinese, the
    // first Chinese entry.
    for (const auto &locale : supported) {
        if (locale.language() == system.language())
            return locale;
    }
    // Any other language, such as French, resolves to US English.
    return supported.first();
}

bool GeneratedLocalizationsDelegate::isSupported(const QLocale &locale)
{
    const auto &supported = supportedLocales();
    // Language alone decides, so en_GB counts as supported and fr_FR does not.
    return std::any_of(supported.begin(), supported.end(),
                       [&locale](const QLocale &s) { return s.language() == locale.language(); });
}

const I18n &GeneratedLocalizationsDelegate::load(const QLocale &locale)
{
    auto &s = state();
    // Only the first load takes its argument; afterwards the locale from that load or from pick
    // decides.
    if (!s.current)
        s.current = locale;
    // This load applies any pending pick.
    s.reload = false;
    // The current locale decides: after a language change it is the operator's pick.
    const auto catalogue = catalogueFor(*s.current);
    s.loaded = I18n(catalogue);
    install(catalogue);
    return s.loaded;
}

bool GeneratedLocalizationsDelegate::shouldReload()
{
    return state().reload;
}

std::optional<QLocale> GeneratedLocalizationsDelegate::currentLocale()
{
    return state().current;
}

void GeneratedLocalizationsDelegate::pick(const QLocale &locale)
{
    auto &s = state();
    // Only records the choice; nothing changes on screen until the next load, which shouldReload
    // signals.
    s.current = locale;
    s.reload = true;
}

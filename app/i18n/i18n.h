#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// The program's own texts in the current language. The catalogues are Qt Linguist id-based
// translations built at compile time; a key a catalogue does not translate shows its English text.
// The catalogue ids are the keys ("label__ok"); the accessors are their camel-case forms.
class I18n {
public:
    // The catalogue loaded for the current locale.
    static const I18n &of();

    explicit I18n(QString catalogue = QStringLiteral("en")) : _catalogue(std::move(catalogue)) {}
    // "en", "en_US", "zh_CN" or "zh_TW".
    const QString &catalogue() const { return _catalogue; }

    QString labelOk() const;
    QString labelCancel() const;
    QString labelSettings() const;
    QString labelLanguage() const;
    QString labelUnknown() const;
    QString labelYes() const;
    QString labelNo() const;
    QString settingsPageVersion(const QString &version, const QString &build) const;
    QString settingsPageLanguageName() const;
    QString settingsLanguagePleaseSelect() const;
    QString topBarTitle(const QString &version, const QString &build) const;
    QString topMenuSessionRoom() const;
    QString topMenuUploadPresentation() const;
    QString topMenuRefresh() const;
    QString featurePageWelcome() const;
    QString loginPageLogin() const;
    QString loginPageSwitchCongress() const;
    QString loginPageInvalidUrl() const;
    QString sessionPageNoSession() const;
    QString sessionPageUploadedTopics() const;
    QString sessionPageChairs() const;
    QString sessionPageUnknownSubspecialty() const;
    QString sessionPageUnknownTheme() const;
    QString sessionPageNone() const;
    QString sessionPageSelectTopic() const;
    QString sessionPagePresentationFiles() const;
    QString sessionPageUnknownFileName() const;
    QString sessionPageDate() const;
    QString sessionPagePlay() const;
    QString sessionPageDownloaded() const;
    QString sessionPageFailed() const;
    QString sessionPageAllFilesDownloaded() const;
    QString sessionPageDownloadingCounter(int count) const;
    QString sessionPageNonDownloadingCounter(int count) const;
    QString sessionPageDownloadingProgress(const QString &percent, const QString &megabytes) const;
    QString sessionPageTimeout(int seconds) const;
    QString sessionPageTimerNotConnected() const;
    QString sessionPageTimerRoomNotJoined(const QString &room) const;
    QString sessionPageTimerNoRoom() const;
    QString sessionPageOfflineProgramme(const QString &time) const;
    QString sessionPageDownloadAll() const;
    QString sessionPageFilesReady(int ready, int total) const;
    QString hallStatusReady() const;
    QString hallStatusWorking() const;
    QString hallStatusNeedsAttention() const;
    QString hallStatusLinks(const QString &main, const QString &timer) const;
    QString hallStatusConnected() const;
    QString hallStatusNotConnected() const;
    QString hallStatusProgrammeLoaded(const QString &time) const;
    QString hallStatusProgrammeNotLoaded() const;
    // The files ready (sessionPageFilesReady) followed by the first one missing.
    QString hallStatusFirstMissing(const QString &filesReady, const QString &name) const;
    QString hallStatusFreeDisk(const QString &size) const;
    QString hallStatusDiskShort(const QString &size) const;
    QString sessionPageThisComputerIsTheHall() const;
    QString sessionPageHallNone() const;
    QString sessionPageFollowProgramme() const;
    QString sessionPageHallFirstDay(const QString &date) const;
    QString socketStatusHeaderConnected(const QString &eventCode, const QString &server, const QString &engine,
                                        const QString &folder, const QString &device) const;
    QString socketStatusHeaderNotConnected(const QString &server) const;
    QString speakerPageConfirmRemoval() const;
    QString speakerPageDelete() const;
    QString speakerPageSearch() const;
    QString speakerPageLabelSessionCode(const QString &code) const;
    QString speakerPageLabelSequence(const QString &sequence) const;
    QString speakerPageLabelDuration(const QString &minutes) const;
    QString speakerPageLabelQAndADuration(const QString &minutes) const;

private:
    QString _catalogue;
};

// Chooses and loads the catalogue for a locale. The state is process-wide: the current locale
// (empty until the first load) and the reload flag, which the root sets when the operator picks
// another language.
class GeneratedLocalizationsDelegate {
public:
    // English (United States), Chinese (China), Chinese (Taiwan), in this order.
    static const QList<QLocale> &supportedLocales();

    // The supported locale that best matches the system's: exact, then by language, else the first.
    static QLocale resolve(const QLocale &system);

    static bool isSupported(const QLocale &locale);
    // Makes `locale` current when none is yet, clears the reload flag and installs the catalogue of
    // the current locale; every widget is then told that the language changed.
    static const I18n &load(const QLocale &locale);
    static bool shouldReload();

    static std::optional<QLocale> currentLocale();
    // The operator picked a language: make it current and mark the catalogue for reloading.
    static void pick(const QLocale &locale);
};

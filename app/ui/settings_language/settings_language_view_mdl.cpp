/*
 * Offers the supported languages, tells which one is current and switches to a picked one. A tile
 * press runs `_pick` as an unawaited task. `changeLanguage` looks up a supported locale whose
 * codes match without case, has the root model switch the interface, awaits storing the locale in
 * the config and then notifies. `_pick` then calls `closePage` unless the model has been disposed.
 */
#include "settings_language_view_mdl.h"

#include "i18n/i18n.h"
#include "nv_app_config/app_config_service.h"
#include "nv_async/unawaited.h"
#include "ui/root/root_view_mdl.h"

Q_LOGGING_CATEGORY(lcSettingsLanguageChange, "SettingsLanguageViewMdl>changeLanguage")

namespace {

QString languageCodeOf(const QLocale &locale)
{
    // A locale name "zh_TW" gives "zh" here and "TW" below; a name without an underscore gives an
    // empty country code.
    return locale.name().section(QLatin1Char('_'), 0, 0);
}

QString countryCodeOf(const QLocale &locale)
{
    return locale.name().section(QLatin1Char('_'), 1, 1);
}

} // namespace

const QList<SettingsLanguageViewMdl::Language> &SettingsLanguageViewMdl::languages()
{
    static const QList<Language> list{
        {QStringLiteral("English"), QStringLiteral("en"), QStringLiteral("US")},
        {QStringLiteral("繁體中文"), QStringLiteral("zh"), QStringLiteral("TW")},
        {QStringLiteral("简体中文"), QStringLiteral("zh"), QStringLiteral("CN")},
    };
    return list;
}

SettingsLanguageViewMdl::SettingsLanguageViewMdl(std::shared_ptr<AppConfigService> config, std::shared_ptr<RootViewMdl> root)
    : _config(std::move(config))
    , _root(std::move(root))
{
}

bool SettingsLanguageViewMdl::isSeleted(const QString &languageCode, const QString &countryCode) const
{
    const auto current = GeneratedLocalizationsDelegate::currentLocale();
    // No current locale means no tile is checked. The codes are compared with case here, unlike in
    // `_filterLocales`.
    return current && languageCodeOf(*current) == languageCode && countryCodeOf(*current) == countryCode;
}

std::optional<QLocale> SettingsLanguageViewMdl::_filterLocales(const QString &languageCode, const QString &countryCode)
{
    // The first supported locale in list order that matches is used.
    for (const auto &locale : GeneratedLocalizationsDelegate::supportedLocales()) {
        if (languageCodeOf(locale).compare(languageCode, Qt::CaseInsensitive) == 0
            && countryCodeOf(locale).compare(countryCode, Qt::CaseInsensitive) == 0)
            return locale;
    }
    return std::nullopt;
}

QCoro::Task<> SettingsLanguageViewMdl::changeLanguage(QString languageCode, QString countryCode)
{
    auto self = selfAs<SettingsLanguageViewMdl>();
    if (const auto locale = _filterLocales(languageCode, countryCode)) {
        // The interface switches before the locale is stored, so it changes without waiting for
        // the write.
        _root->changeLocale(*locale);
        // The shared pointer is copied so the service stays owned across the suspension.
        auto config = _config;
        co_await config->setLocale(*locale);
    }
    // Listeners are notified even when the codes matched no supported locale.
    notifyListeners();
}

QCoro::Task<> SettingsLanguageViewMdl::_pick(QString languageCode, QString countryCode)
{
    auto self = selfAs<SettingsLanguageViewMdl>();
    co_await changeLanguage(std::move(languageCode), std::move(countryCode));
    // After the wait the model may have been disposed; a disposed model does not close the page.
    if (closePage && !isDisposed())
        closePage();
}

void SettingsLanguageViewMdl::onLanguagePressed(const QString &languageCode, const QString &countryCode)
{
    // The press returns at once; the pick runs as an unawaited task logged under the language
    // category.
    unawaited(_pick(languageCode, countryCode), lcSettingsLanguageChange);
}

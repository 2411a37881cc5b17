/*
 * Picks the interface's starting locale from a stored choice or the system, and passes language
 * changes on to a slot its owner sets.
 */
#include "root_view_mdl.h"

#include "i18n/i18n.h"

RootViewMdl::RootViewMdl(std::shared_ptr<NavigationService> navigationService, std::function<std::optional<QLocale>()> storedLocale)
    : _navigationService(std::move(navigationService))
    , _storedLocale(std::move(storedLocale))
{
}

QLocale RootViewMdl::startLocale() const
{
    const auto stored = _storedLocale ? _storedLocale() : std::nullopt;
    if (stored) {
        // Only an exact match on both language and territory counts. A stored en_GB with only
        // en_US supported falls through to the system locale.
        for (const auto &supported : GeneratedLocalizationsDelegate::supportedLocales())
            if (supported.language() == stored->language() && supported.territory() == stored->territory())
                return supported;
    }
    return GeneratedLocalizationsDelegate::resolve(QLocale::system());
}

void RootViewMdl::changeLocale(const QLocale &locale)
{
    if (_onLocaleChange)
        _onLocaleChange(locale);
}

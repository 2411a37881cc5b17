#pragma once

#include "base_and_locator/base_view_mdl.h"

#include <QLocale>
#include <QString>

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <functional>
#include <memory>
#include <optional>

class AppConfigService;
class RootViewMdl;

// The language page: one tile per language; picking one switches every screen to it at once and
// stores it, so that the next start shows it too.
class SettingsLanguageViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    struct Language {
        QString text;
        QString languageCode;
        QString countryCode;
    };
    // The tiles, in their order.
    static const QList<Language> &languages();

    // `root` switches the interface's language.
    SettingsLanguageViewMdl(std::shared_ptr<AppConfigService> config, std::shared_ptr<RootViewMdl> root);

    // Set by the view: closes the page once a pick has been made.
    std::function<void()> closePage;

    // True when the current locale has these codes.
    bool isSeleted(const QString &languageCode, const QString &countryCode) const;
    // Switches to the supported locale with these codes and stores it; unknown codes change nothing.
    QCoro::Task<> changeLanguage(QString languageCode, QString countryCode);
    // A tile was pressed: change the language, then close the page.
    void onLanguagePressed(const QString &languageCode, const QString &countryCode);

private:
    QCoro::Task<> _pick(QString languageCode, QString countryCode);
    // The first supported locale with these codes, ignoring case.
    static std::optional<QLocale> _filterLocales(const QString &languageCode, const QString &countryCode);

    std::shared_ptr<AppConfigService> _config;
    std::shared_ptr<RootViewMdl> _root;
};

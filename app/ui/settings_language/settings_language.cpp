/*
 * Builds the language page: `render` rebuilds the whole list on each notification, one tile per
 * entry of `languages()`, with a check mark where `isSeleted` holds. Pressing a tile sends its
 * codes to `onLanguagePressed`. `modelReady` hands the model a `closePage` callback that pops this
 * page.
 */
#include "settings_language.h"

#include "i18n/i18n.h"
#include "ui/linear_page_layout/linear_page_layout.h"
#include "ui/root/navigator.h"
#include "ui/settings_list/settings_list.h"

#include <QPointer>
#include <QVBoxLayout>

SettingsLanguage::SettingsLanguage(QWidget *parent, std::shared_ptr<SettingsLanguageViewMdl> model)
    : BaseView(parent, std::move(model))
    , _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settingsLanguage"));
    setAutoFillBackground(true);
    _layout->setContentsMargins(0, 0, 0, 0);
}

void SettingsLanguage::modelReady()
{
    // Guarded, so the callback does nothing once the page has been destroyed.
    model().closePage = [page = QPointer<SettingsLanguage>(this)] {
        if (page)
            Navigator::pop(page);
    };
}

void SettingsLanguage::render()
{
    // The previous content is deleted and rebuilt; on the first render `_content` is null and the
    // delete does nothing. `_tiles` is emptied so it holds only the tiles built in this render.
    delete _content;
    _tiles.clear();
    auto *list = new SettingsList;
    auto *section = list->addSection(I18n::of().settingsLanguagePleaseSelect());
    for (const auto &language : SettingsLanguageViewMdl::languages()) {
        auto *tile = section->addTile(QIcon(), language.text, [this, language] {
            model().onLanguagePressed(language.languageCode, language.countryCode);
        });
        // Object names such as "language_zh_TW" single out each tile.
        tile->setObjectName(QStringLiteral("language_") + language.languageCode + QLatin1Char('_') + language.countryCode);
        tile->setCheckMark(model().isSeleted(language.languageCode, language.countryCode));
        _tiles << tile;
    }
    _content = LinearPageLayout::withBackButton(I18n::of().labelLanguage(), {list}, [page = QPointer<SettingsLanguage>(this)] {
        if (page)
            Navigator::pop(page);
    }, this);
    _layout->addWidget(_content);
}

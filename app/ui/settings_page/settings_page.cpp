/*
 * Shows the settings page as an app bar over either a loading wave or a one-section SettingsList,
 * rebuilt from the model on every render. modelReady starts the model's init, and each render
 * throws away the previous content and creates new tiles, whose pointers the accessors return.
 */
#include "settings_page.h"

#include "i18n/i18n.h"
#include "nv_async/unawaited.h"
#include "ui/linear_page_layout/linear_page_layout.h"
#include "ui/loading_progress_wave/loading_progress_wave.h"
#include "ui/root/navigator.h"
#include "ui/settings_debug/settings_debug.h"
#include "ui/settings_language/settings_language.h"
#include "ui/settings_list/settings_list.h"
#include "ui/theme_data/main_theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSettingsPage, "SettingsPage>init")

SettingsPage::SettingsPage(QWidget *parent, std::shared_ptr<SettingsPageViewMdl> model)
    : BaseView(parent, std::move(model))
    , _layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("settingsPage"));
    _layout->setContentsMargins(0, 0, 0, 0);
}

void SettingsPage::modelReady()
{
    // The init task runs without being awaited; lcSettingsPage is the logging category handed to
    // unawaited with it.
    unawaited(model().init(), lcSettingsPage);
}

void SettingsPage::render()
{
    // Nothing here holds typed text or a scroll position: the page is built anew.
    delete _content;
    // The tiles were children of the deleted content, so their pointers are cleared; while loading
    // they stay null.
    _version = _language = _debug = _openHintsCache = nullptr;
    QWidget *body = nullptr;
    if (model().loading()) {
        body = new LoadingProgressWave(mainTheme().darkPrimary);
    } else {
        auto *list = new SettingsList;
        // One untitled section whose tiles sit 5 pixels inside it on every side.
        auto *section = list->addSection({}, 5);
        auto *icons = style();
        _version = section->addTile(icons->standardIcon(QStyle::SP_MessageBoxInformation), model().versionText());
        _version->setObjectName(QStringLiteral("versionTile"));
        _language = section->addTile(icons->standardIcon(QStyle::SP_DriveNetIcon), I18n::of().labelLanguage(),
                                     [] { Navigator::push(new SettingsLanguage); });
        _language->setObjectName(QStringLiteral("languageTile"));
        _language->valueLabel()->setText(model().languageName());
        _debug = section->addTile(icons->standardIcon(QStyle::SP_FileIcon), QStringLiteral("Debug"),
                                  [] { Navigator::push(new SettingsDebug); });
        _debug->setObjectName(QStringLiteral("debugTile"));
        // No action is passed, so pressing this row only toggles its switch.
        _openHintsCache = section->addTile(icons->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Open hints cache"));
        _openHintsCache->setObjectName(QStringLiteral("openHintsCacheTile"));
        auto *toggle = _openHintsCache->addSwitch(model().openHintsCache());
        // The toggle goes to the model, which stores it and notifies, and the next render reads
        // the stored value back through openHintsCache().
        connect(toggle, &QCheckBox::toggled, this, [this](bool on) { model().onOpenHintsCacheToggled(on); });
        body = list;
    }
    // The body is wrapped in the default app bar titled with the localized settings label, then
    // added to the page's own layout.
    _content = LinearPageLayout::defaultAppBar(I18n::of().labelSettings(), {body}, this);
    _layout->addWidget(_content);
}

#pragma once

#include "settings_page_view_mdl.h"
#include "ui/base_view/base_view.h"

class QVBoxLayout;
class SettingsTile;

// The settings page in the page area: version, language, debug and the "Open hints cache" switch.
// The language and debug pages open over the whole window.
class SettingsPage : public BaseView<SettingsPageViewMdl> {
    Q_OBJECT

public:
    explicit SettingsPage(QWidget *parent = nullptr, std::shared_ptr<SettingsPageViewMdl> model = {});

    SettingsTile *versionTile() const { return _version; }
    SettingsTile *languageTile() const { return _language; }
    SettingsTile *debugTile() const { return _debug; }
    SettingsTile *openHintsCacheTile() const { return _openHintsCache; }

protected:
    void modelReady() override;
    void render() override;

private:
    QVBoxLayout *_layout;
    QWidget *_content = nullptr;
    SettingsTile *_version = nullptr;
    SettingsTile *_language = nullptr;
    SettingsTile *_debug = nullptr;
    SettingsTile *_openHintsCache = nullptr;
};

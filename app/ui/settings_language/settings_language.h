#pragma once

#include "settings_language_view_mdl.h"
#include "ui/base_view/base_view.h"

class QVBoxLayout;
class SettingsTile;

// The language page, over the whole window: one tile per language, a check mark on the current one.
class SettingsLanguage : public BaseView<SettingsLanguageViewMdl> {
    Q_OBJECT

public:
    explicit SettingsLanguage(QWidget *parent = nullptr, std::shared_ptr<SettingsLanguageViewMdl> model = {});

    const QList<SettingsTile *> &tiles() const { return _tiles; }

protected:
    void modelReady() override;
    void render() override;

private:
    QVBoxLayout *_layout;
    QWidget *_content = nullptr;
    QList<SettingsTile *> _tiles;
};

#pragma once

#include "settings_debug_view_mdl.h"
#include "ui/base_view/base_view.h"

class QLabel;
class QPushButton;

// The debug page, over the whole window: "download update package" above the progress text.
class SettingsDebug : public BaseView<SettingsDebugViewMdl> {
    Q_OBJECT

public:
    explicit SettingsDebug(QWidget *parent = nullptr, std::shared_ptr<SettingsDebugViewMdl> model = {});

    QPushButton *downloadButton() const { return _download; }
    QLabel *progress() const { return _progress; }

protected:
    void render() override;

private:
    QPushButton *_download;
    QLabel *_progress;
};

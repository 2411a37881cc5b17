#pragma once

#include "top_bar_view_mdl.h"
#include "ui/base_view/base_view.h"

class NvStatusBar;
class QAbstractButton;
class QHBoxLayout;
class QLabel;

// The application bar of every page: title with version and build, the top menu, the signed-in
// operator's name, and the connection status under them. After each build it initialises its
// model, which opens the main link anew.
class TopBar : public BaseView<TopBarViewMdl> {
    Q_OBJECT

public:
    explicit TopBar(QWidget *parent = nullptr, std::shared_ptr<TopBarViewMdl> model = {});

    QLabel *title() const { return _title; }
    QLabel *displayName() const { return _displayName; }
    NvStatusBar *statusBar() const { return _statusBar; }
    const QList<QAbstractButton *> &menu() const { return _menu; }

protected:
    void modelReady() override;
    void render() override;
    void postFrame() override;

private:
    QLabel *_title;
    QHBoxLayout *_menuRow;
    QList<QAbstractButton *> _menu;
    QLabel *_displayName;
    NvStatusBar *_statusBar;
};

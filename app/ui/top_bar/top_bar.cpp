/*
 * View of the top bar. The constructor builds a fixed layout of the title, a row for the menu
 * buttons, the display name and the status bar. render refills the texts and rebuilds the menu
 * buttons from the model each time. After each frame, postFrame starts the model's init without
 * waiting for it.
 */
#include "top_bar.h"

#include "nv_async/unawaited.h"
#include "top_menu.h"
#include "ui/nv_status_bar/nv_status_bar.h"
#include "ui/theme_data/main_theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcTopBar, "TopBar")

TopBar::TopBar(QWidget *parent, std::shared_ptr<TopBarViewMdl> model)
    : BaseView(parent, std::move(model))
    , _title(new QLabel(this))
    , _menuRow(new QHBoxLayout)
    , _displayName(new QLabel(this))
    , _statusBar(new NvStatusBar(this))
{
    _title->setObjectName(QStringLiteral("topBarTitle"));
    _displayName->setObjectName(QStringLiteral("topBarDisplayName"));
    mainTheme().textTheme.displayLarge.applyTo(_title);
    mainTheme().textTheme.displayLarge.applyTo(_displayName);
    // Without auto-fill, the Window colour set below would not be painted as the background.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, mainTheme().appBarBackground);
    setPalette(colours);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 0, 16, 0);
    row->addWidget(_title);
    row->addStretch();
    row->addLayout(_menuRow);
    row->addSpacing(16);
    row->addWidget(_displayName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(row, 1);
    layout->addWidget(_statusBar);
}

void TopBar::modelReady()
{
    // Gives the model menuPage as its page maker for showPage and the hot keys; until then those
    // page changes do nothing.
    model().pages = &menuPage;
}

void TopBar::render()
{
    _title->setText(model().title());
    _displayName->setText(model().displayName());
    // The old buttons are deleted first, which also takes them out of _menuRow; otherwise each
    // render would add one more set.
    qDeleteAll(_menu);
    _menu = topMenu(modelPtr(), this);
    for (auto *button : _menu)
        _menuRow->addWidget(button);
}

void TopBar::postFrame()
{
    // The init task is left to run on its own, with lcTopBar passed to unawaited for its logging.
    unawaited(model().init(), lcTopBar);
}

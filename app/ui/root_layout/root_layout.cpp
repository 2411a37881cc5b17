/*
 * Builds the window's fixed frame: a top-bar strip of fixed height stacked over a body, with no
 * margins or gaps between them.
 */
#include "root_layout.h"

#include "root_layout_body.h"
#include "ui/top_bar/top_bar.h"

#include <QVBoxLayout>

RootLayout::RootLayout(QWidget *parent)
    : QWidget(parent)
    , _topBarArea(new QWidget(this))
    , _body(new RootLayoutBody(this))
{
    _topBarArea->setObjectName(QStringLiteral("topBarArea"));
    _topBarArea->setFixedHeight(topBarHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_topBarArea);
    // Stretch factor 1 gives the body all the height left after the 100-pixel top bar.
    layout->addWidget(_body, 1);
    auto *topBar = new QVBoxLayout(_topBarArea);
    topBar->setContentsMargins(0, 0, 0, 0);
    topBar->addWidget(new TopBar(_topBarArea));
}

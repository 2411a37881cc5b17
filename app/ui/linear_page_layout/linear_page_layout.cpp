#include "linear_page_layout.h"

#include "ui/theme_data/main_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QWidget *plainAppBar(const QString &title)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAutoFillBackground(true);
    auto palette = bar->palette();
    palette.setColor(QPalette::Window, mainTheme().appBarBackground);
    bar->setPalette(palette);
    bar->setFixedHeight(56);
    auto *label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("appBarTitle"));
    mainTheme().appBarTitle.applyTo(label);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(label);
    return bar;
}

} // namespace

LinearPageLayout::LinearPageLayout(QWidget *appBar, const QList<QWidget *> &children, QWidget *parent)
    : QWidget(parent)
    , _appBar(appBar)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    for (auto *child : children)
        layout->addWidget(child, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

LinearPageLayout *LinearPageLayout::defaultAppBar(const QString &title, const QList<QWidget *> &children,
                                                  QWidget *parent)
{
    return new LinearPageLayout(plainAppBar(title), children, parent);
}

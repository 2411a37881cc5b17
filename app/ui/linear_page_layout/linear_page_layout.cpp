/*
 * Lays out pages as an app bar over a left-aligned column of widgets. plainAppBar builds the bar:
 * a themed background, a fixed height, a title, and a back button when a callback is given. The
 * two factory functions differ only in whether they pass that callback.
 */
#include "linear_page_layout.h"

#include "ui/theme_data/main_theme.h"

#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget *plainAppBar(const QString &title, std::function<void()> onBack = {})
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("appBar"));
    // The background set in the palette is painted only when autoFillBackground is on.
    bar->setAutoFillBackground(true);
    auto palette = bar->palette();
    palette.setColor(QPalette::Window, mainTheme().appBarBackground);
    bar->setPalette(palette);
    // The bar keeps a height of 56 pixels whatever the window's size.
    bar->setFixedHeight(56);
    auto *label = new QLabel(title, bar);
    label->setObjectName(QStringLiteral("appBarTitle"));
    mainTheme().appBarTitle.applyTo(label);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 0, 16, 0);
    // An empty onBack, as defaultAppBar passes, leaves out the back button and the title starts at
    // the margin.
    if (onBack) {
        auto *back = new QToolButton(bar);
        back->setObjectName(QStringLiteral("appBarBack"));
        back->setAccessibleName(QStringLiteral("Back"));
        back->setAutoRaise(true);
        back->setIcon(back->style()->standardIcon(QStyle::SP_ArrowBack));
        back->setIconSize(QSize(24, 24));
        // The button is the connection's context, so the callback goes away with the button.
        QObject::connect(back, &QToolButton::clicked, back, std::move(onBack));
        layout->addWidget(back);
    }
    // Stretch 1 gives the title all the width the back button does not use.
    layout->addWidget(label, 1);
    return bar;
}

} // namespace

LinearPageLayout::LinearPageLayout(QWidget *appBar, const QList<QWidget *> &children, QWidget *parent)
    : QWidget(parent)
    , _appBar(appBar)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Spacing 0 lets the first child sit right against the app bar.
    layout->setSpacing(0);
    layout->addWidget(appBar);
    for (auto *child : children)
        layout->addWidget(child, 0, Qt::AlignLeft);
    // The trailing stretch takes the leftover height, so the children stay at the top.
    layout->addStretch(1);
}

LinearPageLayout *LinearPageLayout::defaultAppBar(const QString &title, const QList<QWidget *> &children,
                                                  QWidget *parent)
{
    // The bar has no parent until the constructor adds it to the layout.
    return new LinearPageLayout(plainAppBar(title), children, parent);
}

LinearPageLayout *LinearPageLayout::withBackButton(const QString &title, const QList<QWidget *> &children, std::function<void()> onBack,
                                                   QWidget *parent)
{
    return new LinearPageLayout(plainAppBar(title, std::move(onBack)), children, parent);
}

/*
 * Draws a rounded white card with a light border. Its top row holds an icon and a title, with an
 * optional reset tool button at the right, and an optional content widget sits below.
 */
#include "session_page_sidebar_item.h"

#include "ui/theme_data/main_theme.h"
#include "ui/theme_data/standard_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

SessionPageSidebarItem::SessionPageSidebarItem(const QString &title, const QIcon &icon, const QString &resetTooltip,
                                               std::function<void()> reset, QWidget *content, QWidget *parent)
    : RoundedCard({.fill = Qt::white, .border = QColor(0xdd, 0xdd, 0xdd), .radius = 12}, parent)
{
    setObjectName(QStringLiteral("sidebarItem"));
    auto *iconLabel = new QLabel(this);
    iconLabel->setPixmap(icon.pixmap(16, 16));
    auto *titleLabel = new QLabel(title, this);
    mainTheme().textTheme.titleMedium.applyTo(titleLabel);
    auto *row = new QHBoxLayout;
    row->addWidget(iconLabel);
    row->addWidget(titleLabel, 1);
    // An empty `reset` function means no button is made at all.
    if (reset) {
        _reset = new QToolButton(this);
        _reset->setObjectName(QStringLiteral("resetButton"));
        _reset->setIcon(standardIcon(QStyle::SP_DialogCloseButton, this));
        _reset->setToolTip(resetTooltip);
        _reset->setAccessibleName(resetTooltip);
        _reset->setAutoRaise(true);
        // The function is moved into the slot, which runs it on each click.
        connect(_reset, &QToolButton::clicked, this, [reset = std::move(reset)] { reset(); });
        row->addWidget(_reset);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->addLayout(row);
    // A null `content` leaves the card with only the title row.
    if (content)
        layout->addWidget(content);
}

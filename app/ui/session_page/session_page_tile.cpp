/*
 * Lays out a clickable grid tile in one row: a home-place icon, the wrapped title, the group's
 * upload progress circle and a forward arrow. The click action is handed to ClickableFrame, and
 * the title is kept for text().
 */
#include "session_page_tile.h"

#include "ui/theme_data/main_theme.h"
#include "ui/theme_data/standard_icons.h"
#include "ui/theme_data/wrapped_label.h"
#include "upload_progress_circle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

SessionPageTile::SessionPageTile(const QString &text, const Session &group, std::function<void()> action, QWidget *parent)
    : ClickableFrame(std::move(action), parent)
    , _text(text)
{
    setObjectName(QStringLiteral("sessionPageTile"));
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height-for-width lets the grid ask heightForWidth, so a tile 264 wide is 100 high (264 /
    // 2.64).
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *icon = new QLabel(this);
    icon->setPixmap(standardIcon(QStyle::SP_DirHomeIcon, this).pixmap(24, 24));
    auto *label = new WrappedLabel(text, this);
    mainTheme().textTheme.titleLarge.applyTo(label);
    auto *arrow = new QLabel(this);
    arrow->setPixmap(standardIcon(QStyle::SP_ArrowForward, this).pixmap(20, 20));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(icon);
    layout->addWidget(label, 1);
    layout->addWidget(new UploadProgressCircle(group, QStringLiteral("/"), this));
    layout->addWidget(arrow);
}

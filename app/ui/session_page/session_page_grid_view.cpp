/*
 * Provides the shared frame for the date and venue grids: a header row, then either a busy widget
 * or a scrollable grid of tiles. Subclasses create tiles under tileParent(), which makes the
 * scroll area and grid on its first call, then hand them to showTiles to be laid out.
 */
#include "session_page_grid_view.h"

#include "core/models/session.h"
#include "session_page_scroll_area.h"
#include "session_page_tile.h"
#include "ui/theme_data/main_theme.h"
#include "upload_progress_circle.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

SessionPageGridView::SessionPageGridView(const QString &title, const std::optional<Session> &total, QWidget *parent)
    : QWidget(parent)
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    auto *titleLabel = new QLabel(title, header);
    titleLabel->setObjectName(QStringLiteral("gridTitle"));
    mainTheme().textTheme.headlineMedium.applyTo(titleLabel);
    // The left spacer equals the circle's width plus the 100-pixel right margin, so the title
    // stays centred whether or not a circle is shown.
    row->addSpacing(UploadProgressCircle::side + 100);
    row->addWidget(titleLabel, 1, Qt::AlignCenter);
    if (total)
        row->addWidget(new UploadProgressCircle(*total, QStringLiteral("/"), header));
    else
        row->addSpacing(UploadProgressCircle::side);
    row->addSpacing(100);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
}

QWidget *SessionPageGridView::tileParent()
{
    if (!_grid) {
        auto *scroll = new SessionPageScrollArea(this);
        // Handed to the scroll area while empty: it measures what it is given, and the filled grid
        // is measured once, when the page is laid out.
        _grid = new QWidget(scroll);
        scroll->setWidget(_grid);
        static_cast<QVBoxLayout *>(layout())->addWidget(scroll, 1);
    }
    return _grid;
}

void SessionPageGridView::showTiles(const QList<SessionPageTile *> &tiles, int columns, int spacing)
{
    _tiles = tiles;
    auto *grid = tileParent();
    auto *layout = new QGridLayout(grid);
    layout->setSpacing(spacing);
    for (int i = 0; i < tiles.size(); ++i) {
        if (tiles[i]->parentWidget() != grid)
            tiles[i]->setParent(grid);
        // Tiles fill row by row: with 4 columns, index 5 goes to row 1, column 1.
        layout->addWidget(tiles[i], i / columns, i % columns);
    }
    for (int column = 0; column < columns; ++column)
        layout->setColumnStretch(column, 1);
    // A stretch row below the last tile row keeps the tiles at the top. For example, 9 tiles in 4
    // columns fill rows 0 to 2, so row 3 takes the stretch.
    layout->setRowStretch(int((tiles.size() + columns - 1) / columns), 1);
}

void SessionPageGridView::showBusy(QWidget *busy)
{
    busy->setParent(this);
    static_cast<QVBoxLayout *>(layout())->addWidget(busy, 1);
}

#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class SessionPageTile;
struct Session;

// The frame of the date and venue views: a centred title with the total upload circle at its
// right, and below it either the busy indicator or a grid of tiles.
class SessionPageGridView : public QWidget {
    Q_OBJECT

public:
    SessionPageGridView(const QString &title, const std::optional<Session> &total, QWidget *parent = nullptr);

    // Where the tiles are made: they are born in place, which spares each a change of parent.
    QWidget *tileParent();
    // The body below the title: a grid of `columns` tiles with `spacing` points between them.
    void showTiles(const QList<SessionPageTile *> &tiles, int columns, int spacing);
    void showBusy(QWidget *busy);
    QList<SessionPageTile *> tiles() const { return _tiles; }

private:
    QList<SessionPageTile *> _tiles;
    QWidget *_grid = nullptr;
};

#pragma once

#include "clickable_frame.h"

#include <functional>

struct Session;

// A tile of the date and venue grids: a place icon, the group's name, its upload circle and a
// forward arrow; a click runs the tile's action.
class SessionPageTile : public ClickableFrame {
    Q_OBJECT

public:
    static constexpr double aspectRatio = 2.64;

    SessionPageTile(const QString &text, const Session &group, std::function<void()> action, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return int(width / aspectRatio); }
    QString text() const { return _text; }

private:
    QString _text;
};

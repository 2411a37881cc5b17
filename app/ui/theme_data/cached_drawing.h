#pragma once

#include <QPixmap>
#include <QString>

#include <functional>

class QPainter;
class QWidget;

// Draws on `widget` a picture that depends only on `key` and the widget's size, from the pixmap
// cache when it holds it: the cards and circles of a list look alike, and an anti-aliased shape
// costs far more to draw than to copy. `draw` paints the picture on a transparent pixmap of the
// widget's size.
void drawCached(QWidget *widget, const QString &key, const std::function<void(QPainter &)> &draw);

/*
 * Paints a widget from the application's pixmap cache and runs the drawing callback only when the
 * cache misses. The cache key is the caller's key plus the widget's size and pixel ratio.
 */
#include "cached_drawing.h"

#include <QPainter>
#include <QPixmapCache>
#include <QWidget>

void drawCached(QWidget *widget, const QString &key, const std::function<void(QPainter &)> &draw)
{
    const qreal ratio = widget->devicePixelRatioF();
    const QSize size = widget->size();
    // The key gains the size and ratio: key "card" on a 100x40 widget at ratio 2 becomes
    // card@100x40x2, so resizing the widget or moving it to another screen gets its own pixmap.
    const QString fullKey = key + QStringLiteral("@%1x%2x%3").arg(size.width()).arg(size.height()).arg(ratio);
    QPixmap picture;
    if (!QPixmapCache::find(fullKey, &picture)) {
        // The pixmap is sized in device pixels: 100x40 at ratio 2 gives 200x80. Setting the ratio
        // lets `draw` work in widget coordinates.
        picture = QPixmap(size * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        painter.end();
        QPixmapCache::insert(fullKey, picture);
    }
    QPainter(widget).drawPixmap(0, 0, picture);
}

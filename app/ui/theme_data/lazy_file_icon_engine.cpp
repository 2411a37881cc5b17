/*
 * Icon engine over a map from square size to file path. pixmap picks a file by size, loads it
 * through QPixmapCache keyed by its path, shrinks it when it is too large, and lets the
 * application style derive the disabled and selected looks. paint converts the target rect to
 * device pixels and centres the picture in it. actualSize and availableSizes answer from the map's
 * keys alone, without reading any file.
 */
#include "lazy_file_icon_engine.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

LazyFileIconEngine::LazyFileIconEngine(QMap<int, QString> files)
    : _files(std::move(files))
{
}

int LazyFileIconEngine::pictureSizeFor(const QSize &size) const
{
    const int wanted = qMax(size.width(), size.height());
    const auto atLeast = _files.lowerBound(wanted);
    // With files at 16, 32 and 128, a 24x20 request wants 24 and lowerBound finds 32; a 200
    // request finds nothing and takes 128. Both callers check for an empty map first, because
    // lastKey needs an entry.
    return atLeast != _files.cend() ? atLeast.key() : _files.lastKey();
}

QPixmap LazyFileIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State)
{
    if (_files.isEmpty() || size.isEmpty())
        return {};
    // Screens are rebuilt often, each time with new icons: a picture is decoded once for all of them.
    const QString &file = _files.value(pictureSizeFor(size));
    QPixmap pixmap;
    if (!QPixmapCache::find(file, &pixmap)) {
        pixmap = QPixmap(file);
        // An unreadable file is not cached, so a later call tries to read it again.
        if (pixmap.isNull())
            return {};
        QPixmapCache::insert(file, pixmap);
    }
    // Pictures are only ever shrunk: a 32 picture for a 48 request stays 32, and paint centres it.
    if (pixmap.width() > size.width() || pixmap.height() > size.height())
        pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (mode == QIcon::Disabled || mode == QIcon::Selected) {
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
    }
    return pixmap;
}

void LazyFileIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    // Falls back to ratio 1 when the painter has no device.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : qreal(1);
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    drawn.setDevicePixelRatio(ratio);
    // Converts back to logical pixels: a 32x32 rect at ratio 2 asks for 64x64 and draws 32x32. A
    // smaller picture is centred by the offsets below.
    const QSize shown = drawn.size() / ratio;
    painter->drawPixmap(QRect(rect.topLeft() + QPoint((rect.width() - shown.width()) / 2, (rect.height() - shown.height()) / 2), shown), drawn);
}

QSize LazyFileIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    if (_files.isEmpty())
        return {};
    const int pictureSize = pictureSizeFor(size);
    // Never reports more than was asked: with pictures 16, 32 and 128, a 40x30 request picks 128
    // and reports 40x30.
    return QSize(pictureSize, pictureSize).boundedTo(size);
}

QList<QSize> LazyFileIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (const int size : _files.keys())
        sizes << QSize(size, size);
    return sizes;
}

QIconEngine *LazyFileIconEngine::clone() const
{
    // Copies only the map of paths; decoded pixmaps stay in the shared cache.
    return new LazyFileIconEngine(*this);
}

QString LazyFileIconEngine::key() const
{
    return QStringLiteral("LazyFileIconEngine");
}

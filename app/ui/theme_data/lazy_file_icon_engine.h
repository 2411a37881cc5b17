#pragma once

#include <QIconEngine>
#include <QMap>
#include <QString>

// An icon made of picture files, one per size, each read only when a pixmap near its size is first
// asked for, and kept in the application's pixmap cache. QIcon's own file engine decodes every file
// when it is added: for the screens' standard pictures that was most of their cost before the first
// frame, spent on sizes nothing draws, and spent again on every rebuilt screen.
// Disabled and selected pixmaps are derived by the application's style, as for any icon.
class LazyFileIconEngine : public QIconEngine {
public:
    // Files by their square size in pixels.
    explicit LazyFileIconEngine(QMap<int, QString> files);

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;

private:
    // The smallest picture at least as large as asked, else the largest.
    int pictureSizeFor(const QSize &size) const;

    QMap<int, QString> _files;
};

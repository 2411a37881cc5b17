#pragma once

#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>

// Writes `size` random bytes to `path`; the path, or nothing when the file cannot be written.
// Random, so that no layer on the way can shrink or recognise it.
inline QString randomFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += block.size()) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        if (file.write(block.left(int(std::min<qint64>(block.size(), size - written)))) < 0)
            return {};
    }
    return path;
}

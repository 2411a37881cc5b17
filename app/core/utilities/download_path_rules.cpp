/*
 * Checks object names segment by segment and turns them into paths under <root>/stavo, throwing
 * the same "invalid file name" exception for every refusal. checkedSegments validates a name, and
 * pathUnderDownloadRoot builds the path, checking the segments again so that it holds for any list
 * it is given.
 */
#include "download_path_rules.h"

#include "nv_exception/nv_exception.h"

#include <QDir>
#include <QRegularExpression>

namespace DownloadPathRules {

namespace {

NvException invalidName()
{
    return NvException(QStringLiteral("invalid file name"));
}

bool isDeviceName(const QString &segment)
{
    // Windows treats "CON", "con.txt" and "COM1.pdf" alike: the part before the first dot counts.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9\u00B9\u00B2\u00B3]|LPT[0-9\u00B9\u00B2\u00B3]|CONIN\\$|CONOUT\\$)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Example: "com1.pdf" gives the stem "com1", which matches; "console.txt" gives "console",
    // which does not.
    const auto stem = segment.section(QLatin1Char('.'), 0, 0).trimmed();
    return device.match(stem).hasMatch();
}

} // namespace

QStringList reservedFolders()
{
    return {QStringLiteral("image_cache"), QStringLiteral("install_package")};
}

bool isSafeSegment(const QString &segment)
{
    // "." and ".." would name the segment's own folder or its parent instead of a file.
    if (segment.isEmpty() || segment == QStringLiteral(".") || segment == QStringLiteral(".."))
        return false;
    for (const auto c : segment) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
        if (QStringLiteral("<>:\"/\\|?*").contains(c))
            return false;
    }
    // Windows drops trailing dots and spaces, which would make two different names open the same
    // file.
    if (segment.endsWith(QLatin1Char('.')) || segment.endsWith(QLatin1Char(' ')))
        return false;
    return !isDeviceName(segment);
}

QStringList checkedSegments(const QString &name)
{
    const auto segments = name.split(QLatin1Char('/'));
    for (const auto &segment : segments)
        if (!isSafeSegment(segment))
            throw invalidName();
    // Only the first segment is compared, case-insensitively, so "image_cache/x" is refused while
    // "a/image_cache" is allowed.
    if (reservedFolders().contains(segments.first(), Qt::CaseInsensitive))
        throw invalidName();
    return segments;
}

QString pathUnderDownloadRoot(const QString &root, const QStringList &segments)
{
    const auto base = QDir::cleanPath(QDir(root).absoluteFilePath(QStringLiteral("stavo")));
    auto path = base;
    for (const auto &segment : segments) {
        if (!isSafeSegment(segment))
            throw invalidName();
        path += QLatin1Char('/') + segment;
    }
    // The checks above already keep the path inside; this one states the promise.
    if (QDir::cleanPath(path) != path || !path.startsWith(base + QLatin1Char('/')))
        throw invalidName();
    return QDir::toNativeSeparators(path);
}

} // namespace DownloadPathRules

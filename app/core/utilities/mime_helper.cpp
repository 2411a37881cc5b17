/*
 * Resolves a file name to a media type by its extension. The pairs added through addExtension are
 * checked first, then Qt's media-type database. accepts() builds on find() to test a name against
 * a list of allowed types or extensions. setMime feeds an event's custom pairs into the resolver
 * registered in the locator, so it has to run before lookups can see them.
 */
#include "mime_helper.h"

#include "base_and_locator/locator.h"
#include "core/models/stavo.h"

#include <QFileInfo>
#include <QMimeDatabase>

void MimeResolver::addExtension(const QString &extension, const QString &mediaType)
{
    auto key = extension.toLower();
    // Keys are kept lower-case and without a leading dot, so ".PDF" and "pdf" both land on "pdf",
    // the form lookup's lower-cased suffix searches for; a later pair for the same key replaces
    // the earlier one.
    if (key.startsWith(QLatin1Char('.')))
        key.remove(0, 1);
    _extra.insert(key, mediaType);
}

QString MimeResolver::lookup(const QString &fileName) const
{
    const auto extension = QFileInfo(fileName).suffix().toLower();
    if (const auto it = _extra.find(extension); it != _extra.end())
        return *it;
    // MatchExtension judges the name alone, never the file's contents, so the file need not exist.
    return QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
}

std::optional<QString> MimeResolver::find(const QString &fileName) const
{
    const auto extension = QFileInfo(fileName).suffix().toLower();
    if (const auto it = _extra.find(extension); it != _extra.end())
        return *it;
    const auto type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    // Qt gives its default type when no extension matched, and that case is reported as none here.
    if (type.isDefault())
        return std::nullopt;
    return type.name();
}

bool MimeResolver::accepts(const QStringList &acceptedTypes, const QString &fileName) const
{
    const auto mediaType = find(fileName);
    const auto extension = QFileInfo(fileName).suffix();
    for (const auto &accepted : acceptedTypes) {
        if (mediaType && accepted.compare(*mediaType, Qt::CaseInsensitive) == 0)
            return true;
        const auto acceptedExtension = accepted.startsWith(QLatin1Char('.')) ? accepted.mid(1) : accepted;
        // An empty extension is skipped, so a name without a suffix never matches an entry such as
        // "." (which becomes "" after mid).
        if (!extension.isEmpty() && acceptedExtension.compare(extension, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

namespace MimeHelper {

void setMime(const Stavo &stavo)
{
    if (!stavo.storage)
        return;
    const auto resolver = locate<MimeResolver>();
    for (const auto &[extension, mediaType] : stavo.storage->customMime)
        resolver->addExtension(extension, mediaType);
}

} // namespace MimeHelper

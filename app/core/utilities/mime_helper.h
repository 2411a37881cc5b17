#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

struct Stavo;

// Resolves a media type from a file name: the event's own extension pairs first, then the
// system's media-type database.
class MimeResolver {
public:
    void addExtension(const QString &extension, const QString &mediaType);
    // "application/octet-stream" when nothing is known of the name.
    QString lookup(const QString &fileName) const;
    // None when nothing is known of the name's extension.
    std::optional<QString> find(const QString &fileName) const;
    // Whether `acceptedTypes` (an event's "allowFileTypes") holds the name's media type or its
    // extension (with or without the dot), ignoring case. Uploads and opening follow this rule.
    bool accepts(const QStringList &acceptedTypes, const QString &fileName) const;

private:
    QHash<QString, QString> _extra; // lower-case extension without dot -> media type
};

namespace MimeHelper {
// Adds the event's "customMime" pairs to the registered resolver.
void setMime(const Stavo &stavo);
} // namespace MimeHelper

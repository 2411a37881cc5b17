/*
 * Converts one uploaded file record to and from JSON and reads whole lists of them. fromJson reads
 * every field into a working record through readAllOrNothing, and any thrown error ends the read.
 * readAll applies fromJson to each element of a list, and deserialiseFiles then drops the inactive
 * files. The download fields (progress, byte counts, save path) are neither read nor written; only
 * processDisplay uses them.
 */
#include "session_file.h"

#include "nv_date_time_helper/date_pattern.h"
#include "nv_date_time_helper/iso_date_time.h"
#include "record_fields.h"

void SessionFile::fromJson(const Json &json)
{
    jsonFields::reportingAsText([&] {
        readAllOrNothing(*this, [&](SessionFile &next) {
            const auto &map = jsonFields::asObject(json, "file");
            next.active = jsonFields::boolean(map, "active");
            // An absent "deleted" counts as false, while an absent "active" stays unset.
            next.deleted = jsonFields::boolean(map, "deleted").value_or(false);
            next._id = jsonFields::text(map, "_id");
            next.base64encoded = jsonFields::text(map, "base64encoded");
            // Cleared first, since the branch below sets it only when the key is present.
            next.created.reset();
            if (const auto created = jsonFields::text(map, "created")) {
                // Read strictly: a text that does not parse makes the file unreadable.
                next.created = IsoDateTime::tryParse(*created);
                if (!next.created)
                    throw NvException(QStringLiteral("FormatException: Invalid date format %1").arg(*created));
            }
            next.fullpath = jsonFields::text(map, "fullpath");
            next.name = jsonFields::text(map, "name");
        });
    });
}

Json SessionFile::toJson() const
{
    Json map = Json::object();
    map["active"] = jsonFields::write(active);
    map["deleted"] = deleted;
    map["_id"] = jsonFields::write(_id);
    map["base64encoded"] = jsonFields::write(base64encoded);
    // Written as IsoDateTime text, or as JSON null when there is no date.
    map["created"] = created ? Json(IsoDateTime::toText(*created).toStdString()) : Json();
    map["fullpath"] = jsonFields::write(fullpath);
    map["name"] = jsonFields::write(name);
    return map;
}

QString SessionFile::getFormatDate() const
{
    // Converted to local time first, so the shown clock is this computer's.
    return created ? formatDatePattern(created->toLocalTime(), QStringLiteral("dd/MM/yyyy, a hh:mm:ss")) : QString();
}

QString SessionFile::processDisplay() const
{
    // For example, a progress of 42.5 shows as "42.50".
    return QString::number(process, 'f', 2);
}

QList<SessionFile> SessionFile::readAll(const Json &list)
{
    // Any JSON that is not a list fails here, and the message names its JSON type.
    if (!list.is_array())
        throw TypeError(QStringLiteral("\"files\" is %1, expected list").arg(QString::fromLatin1(list.type_name())));
    QList<SessionFile> files;
    for (const auto &element : list) {
        SessionFile file;
        file.fromJson(element);
        files << file;
    }
    return files;
}

QList<SessionFile> SessionFile::deserialiseFiles(const Json &list)
{
    auto files = readAll(list);
    // A file without "active" counts as inactive and is dropped too; the remaining files keep
    // their order.
    files.removeIf([](const SessionFile &file) { return !file.isActive(); });
    return files;
}

Json SessionFile::writeList(const QList<SessionFile> &files)
{
    return writeRecordList(files);
}

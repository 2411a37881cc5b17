/*
 * Reads and writes the object store block: its engine, its engine-specific settings and its upload
 * rules. The engine text is read first because it decides which settings type the factory builds
 * from the same block.
 */
#include "stavo_storage.h"

#include "record_fields.h"

void StavoStorage::fromJson(const Json &json)
{
    readAllOrNothing(*this, [&](StavoStorage &next) {
        const auto &map = jsonFields::asObject(json, "storage");
        // When absent, only single uploads are allowed.
        next.allowMultiple = jsonFields::boolean(map, "allowMultiple").value_or(false);
        const auto engine = jsonFields::text(map, "engine");
        if (!engine)
            throw TypeError(QStringLiteral("\"engine\" is missing"));
        next.engine = *engine;
        // The whole storage map is passed so the factory can look under each of its possible keys.
        next.config = StavoStorageConfigFactory::create(next.engine, map);
        next.allowFileTypes = jsonFields::textList(map, "allowFileTypes").value_or(QStringList());
        next.customMime.clear();
        if (const auto *mime = jsonFields::object(map, "customMime")) {
            for (const auto &[extension, type] : mime->items()) {
                // A value that is not text fails the read, and the message names the value's type
                // and the extension.
                if (!type.is_string())
                    throw TypeError(QStringLiteral("\"customMime\" holds %1 for \"%2\", expected text")
                                        .arg(QString::fromLatin1(type.type_name()), QString::fromStdString(extension)));
                next.customMime.append({QString::fromStdString(extension), QString::fromStdString(type.get<std::string>())});
            }
        }
    });
}

Json StavoStorage::toJson() const
{
    Json mime = Json::object();
    for (const auto &[extension, type] : customMime)
        mime[extension.toStdString()] = type.toStdString();
    Json map = Json::object();
    map["allowMultiple"] = allowMultiple;
    map["engine"] = engine.toStdString();
    // Either kind is written under "config", a key the factory falls back to for both engines, so
    // this output reads back.
    map["config"] = std::visit([](const auto &c) { return c.toJson(); }, config);
    map["allowFileTypes"] = jsonFields::write(allowFileTypes);
    map["customMime"] = mime;
    return map;
}

const StavoStorageConfig &StavoStorage::baseConfig() const
{
    // The reference points into this storage's variant, so it stays valid only while the storage
    // lives and holds the same kind.
    return std::visit([](const auto &c) -> const StavoStorageConfig & { return c; }, config);
}

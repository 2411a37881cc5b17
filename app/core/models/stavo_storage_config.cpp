/*
 * Reads and writes the two kinds of object store settings and picks the kind for a storage block.
 * Each kind has its own field table, used for both reading and writing. The factory finds the
 * block under keys that depend on the engine and hands it to that kind's fromJson.
 */
#include "stavo_storage_config.h"

#include "record_fields.h"

namespace {

// signSecret is read and written here like any other field; Stavo::toStoredJson blanks it before
// storing.
const std::initializer_list<RecordField<StavoStorageConfigS3>> s3Fields = {
    {"folder", &StavoStorageConfigS3::folder},
    {"name", &StavoStorageConfigS3::name},
    {"service", &StavoStorageConfigS3::service},
    {"serverHost", &StavoStorageConfigS3::serverHost},
    {"signName", &StavoStorageConfigS3::signName},
    {"clientAppId", &StavoStorageConfigS3::clientAppId},
    {"signSecret", &StavoStorageConfigS3::signSecret},
};

const std::initializer_list<RecordField<StavoStorageConfigMinio>> minioFields = {
    {"folder", &StavoStorageConfigMinio::folder},
    {"name", &StavoStorageConfigMinio::name},
    {"endPoint", &StavoStorageConfigMinio::endPoint},
    {"port", &StavoStorageConfigMinio::port},
    {"useSSL", &StavoStorageConfigMinio::useSSL},
    {"service", &StavoStorageConfigMinio::service},
};

// A key present with a null value is passed over, so {"minio": null, "config": {...}} uses
// "config".
const Json *firstPresent(const Json &storage, std::initializer_list<const char *> keys)
{
    for (const auto *key : keys) {
        if (storage.contains(key) && !storage[key].is_null())
            return &storage[key];
    }
    return nullptr;
}

} // namespace

void StavoStorageConfigS3::fromJson(const Json &json)
{
    readAllOrNothing(*this, [&](StavoStorageConfigS3 &next) { readFields(next, jsonFields::asObject(json, "config"), s3Fields); });
}

Json StavoStorageConfigS3::toJson() const
{
    Json map = Json::object();
    writeFields(*this, map, s3Fields);
    return map;
}

void StavoStorageConfigMinio::fromJson(const Json &json)
{
    readAllOrNothing(*this, [&](StavoStorageConfigMinio &next) { readFields(next, jsonFields::asObject(json, "config"), minioFields); });
}

Json StavoStorageConfigMinio::toJson() const
{
    Json map = Json::object();
    writeFields(*this, map, minioFields);
    return map;
}

QString StavoStorageConfigMinio::_host() const
{
    // An absent or empty end point gives no address at all, whatever the port.
    if (!endPoint || endPoint->isEmpty())
        return {};
    const auto scheme = useSSL.value_or(false) ? QStringLiteral("https://") : QStringLiteral("http://");
    if (!port)
        return scheme + *endPoint;
    return scheme + *endPoint + QLatin1Char(':') + QString::number(*port);
}

namespace StavoStorageConfigFactory {

Config create(const QString &engine, const Json &storage)
{
    // Only the exact text "minio" selects MinIO; any other engine, including a differently cased
    // one, is treated as S3.
    if (engine == QStringLiteral("minio")) {
        const auto *block = firstPresent(storage, {"minio", "config"});
        if (!block)
            throw TypeError(QStringLiteral("the MinIO storage has no \"minio\" or \"config\" object"));
        StavoStorageConfigMinio config;
        config.fromJson(*block);
        return config;
    }
    // Keys are tried in order, so a block that has both "s3" and "config" uses "s3".
    const auto *block = firstPresent(storage, {"com.amazon.aws.s3", "s3", "config"});
    if (!block)
        throw TypeError(QStringLiteral("the S3 storage has no \"com.amazon.aws.s3\", \"s3\" or \"config\" object"));
    StavoStorageConfigS3 config;
    config.fromJson(*block);
    return config;
}

} // namespace StavoStorageConfigFactory

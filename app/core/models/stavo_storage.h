#pragma once

#include "stavo_storage_config.h"

#include <QList>

// The object store that holds the event's presentation files, and the upload rules.
struct StavoStorage : RepoData {
    bool allowMultiple = false;
    QString engine; // required in the JSON; "minio", anything else is Amazon S3
    StavoStorageConfigFactory::Config config;
    QStringList allowFileTypes;
    QList<std::pair<QString, QString>> customMime; // file extension to media type, in JSON order

    void fromJson(const Json &json);
    Json toJson() const override;

    bool isMinioStorage() const { return engine == QStringLiteral("minio"); }
    const StavoStorageConfig &baseConfig() const;
};

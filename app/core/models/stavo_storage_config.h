#pragma once

#include "json_fields.h"
#include "nv_repo/repo_data.h"

// The object store's settings: the folder that holds the event's files ("target folder"), a name
// and a service. Two kinds, Amazon S3 and MinIO.
struct StavoStorageConfig : RepoData {
    std::optional<QString> folder;
    std::optional<QString> name;
    std::optional<QString> service;
};

struct StavoStorageConfigS3 : StavoStorageConfig {
    std::optional<QString> serverHost;
    std::optional<QString> signName;
    std::optional<QString> clientAppId;
    std::optional<QString> signSecret; // a credential the server delivers; never stored locally

    void fromJson(const Json &json);
    Json toJson() const override;
};

struct StavoStorageConfigMinio : StavoStorageConfig {
    std::optional<QString> endPoint; // host name of the MinIO server
    std::optional<qint64> port;
    std::optional<bool> useSSL;

    void fromJson(const Json &json);
    Json toJson() const override;
    // The server's base address: "http(s)://" + end point (+ ":" + port); empty without end point.
    QString _host() const;
};

namespace StavoStorageConfigFactory {
using Config = std::variant<StavoStorageConfigS3, StavoStorageConfigMinio>;
// The config of a storage block: "minio" (else "config") for the engine "minio"; otherwise
// "com.amazon.aws.s3", else "s3", else "config". None of them present is a type error.
Config create(const QString &engine, const Json &storage);
} // namespace StavoStorageConfigFactory

#pragma once

#include "core/models/session_file.h"
#include "core/models/stavo.h"
#include "presigned_upload.h"

#include <chrono>
#include <memory>

class AppConfigService;
class MimeResolver;
class NetworkClient;

// Uploads a presentation file to the event's object store: asks the event's upload service
// ("getS3UploadUrl") for a pre-signed address of one object, then PUTs the file there (see
// PresignedUpload). The client never holds storage credentials.
//
// The address request goes through the network client (renewal, time-outs), with the bearer token
// only when the upload service is on the event API's own origin; the PUT does not. Made on demand
// for the current event configuration.
class FileStorageHelper {
public:
    static constexpr std::chrono::milliseconds inactivityTimeout{60000};
    static inline const QString defaultFolder = QStringLiteral("ormis2023devssr");

    FileStorageHelper(std::shared_ptr<const Stavo> stavo, std::shared_ptr<NetworkClient> client, std::shared_ptr<const AppConfigService> config,
                      std::shared_ptr<const MimeResolver> mime, std::chrono::milliseconds inactivity = inactivityTimeout);

    // The stored file as a new SessionFile ("fullpath" the address without its query, "name" the
    // object name, "base64encoded" the local path); none when the event has no storage or the
    // service gave no address. Fails with "invalid contentType" for a file of unknown type, before
    // any request; transport and HTTP failures are raised.
    QCoro::Task<std::optional<SessionFile>> upload(QString filePath, QString objectName, UploadProgress progress);

    // {"name", "folderName", "contentType", "operation": "putObject"}.
    Json createAdditionalData(const QString &filePath, const QString &objectName) const;
    // {"additionalData", "minio"?, "service"} by the storage's kind.
    Json createUploadBody(const QString &filePath, const QString &objectName) const;
    // The pre-signed address, or none.
    QCoro::Task<std::optional<QByteArray>> createUploadUrl(QString filePath, QString objectName);
    QCoro::Task<std::optional<QByteArray>> getFromSever(QString serviceUrl, Json body);
    QCoro::Task<std::optional<SessionFile>> uploadProcess(QString filePath, QString objectName, UploadProgress progress,
                                                          std::optional<QByteArray> address);

private:
    QString _contentType(const QString &filePath) const;

    std::shared_ptr<const Stavo> _stavo;
    std::shared_ptr<NetworkClient> _client;
    std::shared_ptr<const AppConfigService> _config;
    std::shared_ptr<const MimeResolver> _mime;
    std::chrono::milliseconds _inactivity;
};

/*
 * Uploads a file through a pre-signed address. upload returns none when the event has no storage
 * and throws when the file's type cannot be resolved. Otherwise createUploadUrl builds a body from
 * the storage settings and target folder, and getFromSever posts it to the endpoint's upload
 * service, taking "url" from a 200 JSON answer. uploadProcess then PUTs the file there and
 * describes it as a SessionFile. A missing service URL or address yields none rather than an
 * error.
 */
#include "file_storage_helper.h"

#include "api_origin.h"
#include "mime_helper.h"
#include "nv_app_config/app_config_service.h"
#include "nv_network_client/network_client.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFileStorageHelper, "FileStorageHelper")

FileStorageHelper::FileStorageHelper(std::shared_ptr<const Stavo> stavo, std::shared_ptr<NetworkClient> client,
                                     std::shared_ptr<const AppConfigService> config, std::shared_ptr<const MimeResolver> mime,
                                     std::chrono::milliseconds inactivity)
    : _stavo(std::move(stavo))
    , _client(std::move(client))
    , _config(std::move(config))
    , _mime(std::move(mime))
    , _inactivity(inactivity)
{
}

QString FileStorageHelper::_contentType(const QString &filePath) const
{
    // Without a resolver every file counts as being of unknown type.
    const auto type = _mime ? _mime->find(filePath) : std::nullopt;
    if (!type)
        throw NvException(QStringLiteral("invalid contentType"));
    return *type;
}

QCoro::Task<std::optional<SessionFile>> FileStorageHelper::upload(QString filePath, QString objectName, UploadProgress progress)
{
    if (!_stavo->storage)
        co_return std::nullopt;
    // Called only for its throw, so an unknown type fails before any request is made; the result
    // is discarded.
    _contentType(filePath);
    const auto address = co_await createUploadUrl(filePath, objectName);
    co_return co_await uploadProcess(filePath, objectName, std::move(progress), address);
}

Json FileStorageHelper::createAdditionalData(const QString &filePath, const QString &objectName) const
{
    const auto folder = _stavo->getTargetFolder();
    Json data = Json::object();
    data["name"] = objectName.toStdString();
    // An event without a target folder falls back to defaultFolder.
    data["folderName"] = (folder.isEmpty() ? defaultFolder : folder).toStdString();
    data["contentType"] = _contentType(filePath).toStdString();
    data["operation"] = "putObject";
    return data;
}

Json FileStorageHelper::createUploadBody(const QString &filePath, const QString &objectName) const
{
    // Dereferenced without a check; upload has already returned for an event without storage, so
    // direct callers must make sure storage is set.
    const auto &storage = *_stavo->storage;
    const auto service = storage.baseConfig().service.value_or(QString());
    Json body = Json::object();
    body["additionalData"] = createAdditionalData(filePath, objectName);
    // The service name defaults by the storage's kind: "minio" with the MinIO settings attached,
    // otherwise "com.amazon.aws.s3". A configured service name wins in both cases.
    if (const auto *minio = std::get_if<StavoStorageConfigMinio>(&storage.config)) {
        body["minio"] = minio->toJson();
        body["service"] = (service.isEmpty() ? QStringLiteral("minio") : service).toStdString();
    } else {
        body["service"] = (service.isEmpty() ? QStringLiteral("com.amazon.aws.s3") : service).toStdString();
    }
    return body;
}

QCoro::Task<std::optional<QByteArray>> FileStorageHelper::createUploadUrl(QString filePath, QString objectName)
{
    // Empty when the endpoint or its getS3UploadUrl is missing; getFromSever then returns none
    // without sending anything.
    const auto serviceUrl = _stavo->endpoint ? _stavo->endpoint->getS3UploadUrl.value_or(QString()) : QString();
    auto body = createUploadBody(filePath, objectName);
    qCDebug(lcFileStorageHelper).noquote() << QStringLiteral("upload url: ") + serviceUrl + QStringLiteral(", body: ")
            + QString::fromStdString(body.dump());
    const auto address = co_await getFromSever(serviceUrl, std::move(body));
    // The address is passed through PresignedUpload::loggable before logging instead of being
    // logged as received.
    qCDebug(lcFileStorageHelper).noquote() << QStringLiteral("get upload url: ")
            + (address ? PresignedUpload::loggable(*address) : QStringLiteral("null"));
    co_return address;
}

QCoro::Task<std::optional<QByteArray>> FileStorageHelper::getFromSever(QString serviceUrl, Json body)
{
    if (serviceUrl.isEmpty())
        co_return std::nullopt;
    RequestOptions options;
    options.method = "POST";
    options.data = std::move(body);
    // The operator's token goes to the event API's own origin only.
    if (ApiOrigin::sameOrigin(_config->stavoUrl(), serviceUrl))
        options.tokenPrefix = QStringLiteral("Bearer ");
    options.headers = {{"X-Nv-Provider", "Norvake"}};
    const auto response = co_await _client->request(serviceUrl, std::move(options));
    // A status other than 200, a non-object body, or a missing, non-string or empty "url" gives
    // none, not an error.
    if (response.statusCode != 200 || !response.data.is_object())
        co_return std::nullopt;
    const auto url = response.data.find("url");
    if (url == response.data.end() || !url->is_string() || url->get<std::string>().empty())
        co_return std::nullopt;
    co_return QByteArray::fromStdString(url->get<std::string>());
}

QCoro::Task<std::optional<SessionFile>> FileStorageHelper::uploadProcess(QString filePath, QString objectName, UploadProgress progress,
                                                                         std::optional<QByteArray> address)
{
    if (!address)
        co_return std::nullopt;
    const auto contentType = _contentType(filePath);
    // The PUT completes or throws before the SessionFile is built, so a failed transfer never
    // produces a record.
    co_await PresignedUpload::put(*address, filePath, contentType, std::move(progress), _inactivity);
    const auto query = address->indexOf('?');
    SessionFile file;
    file.active = true;
    file.deleted = false;
    file.base64encoded = filePath;
    file.created = QDateTime::currentDateTime();
    file.fullpath = QString::fromUtf8(query < 0 ? *address : address->left(query));
    file.name = objectName;
    co_return file;
}

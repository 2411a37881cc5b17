#pragma once

// What the Speaker Ready Room does with a speaker's file, against the development servers: a PUT
// through a pre-signed address of the upload service, then the topic update to the room of the
// topic's venue (stored with the topic, so that a reload shows it too).

#include "core/models/session_file.h"
#include "core/utilities/presigned_upload.h"
#include "support/dev_servers.h"
#include "support/run_task.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

// A pre-signed PUT address for `name` in `folder`, as the upload service gives it; empty on failure.
inline QByteArray presignedAddress(DevServers &servers, const QString &token, const QString &folder, const QString &name)
{
    QNetworkAccessManager http;
    QNetworkRequest request(QUrl(servers.address("api") + QStringLiteral("/api/upload-url")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    const Json body = {{"additionalData", {{"name", name.toStdString()}, {"folderName", folder.toStdString()}, {"contentType", "application/pdf"}, {"operation", "putObject"}}},
                       {"service", "com.amazon.aws.s3"}};
    std::unique_ptr<QNetworkReply> reply(http.post(request, QByteArray::fromStdString(body.dump())));
    while (!reply->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    const auto answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
    return answer.is_object() && answer.contains("url") ? QByteArray::fromStdString(answer["url"].get<std::string>()) : QByteArray();
}

struct TopicUpload {
    QString eventCode;
    QString sessionCode;
    QString topicId;
    // The topic's files before the upload, kept beside the new one.
    QList<SessionFile> kept;
};

// Uploads `localPath` as `name` under the session's folder; returns the file as the halls will
// receive it. Fails (throws) when the store refuses.
inline SessionFile putForTopic(DevServers &servers, const QString &token, const TopicUpload &topic, const QString &localPath, const QString &name)
{
    const auto objectName = topic.sessionCode + QLatin1Char('/') + name;
    const auto address = presignedAddress(servers, token, topic.eventCode, objectName);
    if (address.isEmpty())
        throw NvException(QStringLiteral("no pre-signed address"));
    runTask(PresignedUpload::put(address, localPath, QStringLiteral("application/pdf"), {}, std::chrono::seconds(60)), 600000);
    SessionFile file;
    file.active = true;
    file._id = QStringLiteral("upload-") + name;
    file.name = objectName;
    file.fullpath = QUrl::fromEncoded(address).adjusted(QUrl::RemoveQuery).toString(QUrl::FullyEncoded);
    return file;
}

// Sends the topic update with the kept files and `file` to the room of the topic's venue.
inline void announceTopicFile(DevServers &servers, const TopicUpload &topic, const SessionFile &file)
{
    auto files = topic.kept;
    files << file;
    servers.admin("topic-update", {{"eventShortCode", topic.eventCode.toStdString()},
                                   {"sessionCode", topic.sessionCode.toStdString()},
                                   {"topicId", topic.topicId.toStdString()},
                                   {"files", SessionFile::writeList(files)},
                                   {"store", true}});
}

// Both: what the Speaker Ready Room does for one file.
inline SessionFile uploadToTopic(DevServers &servers, const QString &token, const TopicUpload &topic, const QString &localPath, const QString &name)
{
    const auto file = putForTopic(servers, token, topic, localPath, name);
    announceTopicFile(servers, topic, file);
    return file;
}

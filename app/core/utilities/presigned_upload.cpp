#include "presigned_upload.h"

#include "nv_network_client/http_error.h"

#include <QCoro/QCoroNetworkReply>
#include <QFile>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcPresignedUpload, "PresignedUpload")

namespace PresignedUpload {

namespace {

constexpr qsizetype loggedBodyChars = 300;

QUrl strictAddress(const QByteArray &address)
{
    const auto url = QUrl::fromEncoded(address, QUrl::StrictMode);
    const auto scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        throw NvException(QStringLiteral("invalid upload url"));
    // Qt normalises a few spellings (case of escapes, escaped unreserved characters); the store
    // signed the address as written, so one that would not go out unchanged cannot be used.
    if (url.toEncoded() != address)
        throw NvException(QStringLiteral("The upload address cannot be used unchanged: %1").arg(loggable(address)));
    return url;
}

QString shortened(const QByteArray &body)
{
    const auto text = QString::fromUtf8(body).simplified();
    return text.size() > loggedBodyChars ? text.left(loggedBodyChars) + QStringLiteral("...") : text;
}

} // namespace

QString loggable(const QByteArray &address)
{
    return QUrl::fromEncoded(address).toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

QCoro::Task<> put(QByteArray address, QString filePath, QString contentType, UploadProgress progress, std::chrono::milliseconds inactivity)
{
    const auto url = strictAddress(address);
    const auto shown = loggable(address);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw NvException(QStringLiteral("Cannot read %1: %2").arg(filePath, file.errorString()));
    const auto size = file.size();

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType.toUtf8());
    request.setHeader(QNetworkRequest::ContentLengthHeader, size);
    QNetworkAccessManager http;
    // Declared before the reply, so that it outlives the reply's connections.
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(inactivity);
    bool timedOut = false;
    std::unique_ptr<QNetworkReply> reply(http.put(request, &file));
    QObject::connect(&idle, &QTimer::timeout, reply.get(), [&timedOut, reply = reply.get()] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(), [&idle, &progress](qint64 sent, qint64 total) {
        idle.start();
        if (progress && sent > 0)
            progress(sent, total > 0 ? total : 0);
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &idle, qOverload<>(&QTimer::start));
    idle.start();
    co_await qCoro(reply.get()).waitForFinished();
    idle.stop();

    const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (timedOut)
        throw HttpError(HttpError::Type::timeout,
                        QStringLiteral("The upload to %1 made no progress for %2 s").arg(shown).arg(inactivity.count() / 1000.0));
    if (status == 0) {
        // Qt's own text names the whole address: only the error's kind is passed on.
        throw HttpError(HttpError::Type::connection, QStringLiteral("The upload to %1 failed: %2")
                        .arg(shown, QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error()))));
    }
    if (status < 200 || status > 299) {
        const auto body = reply->readAll();
        qCWarning(lcPresignedUpload).noquote() << QStringLiteral("upload refused: %1 %2: %3").arg(status).arg(shown, shortened(body));
        throw HttpError(HttpError::Type::badResponse, QStringLiteral("status %1 from PUT %2").arg(status).arg(shown), status);
    }
    qCDebug(lcPresignedUpload).noquote() << QStringLiteral("uploaded %1 bytes to %2").arg(size).arg(shown);
}

} // namespace PresignedUpload

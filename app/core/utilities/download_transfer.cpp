#include "download_transfer.h"

#include "file_sink.h"
#include "nv_network_client/http_error.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace DownloadTransfer {

namespace {

// Bounds of what one transfer holds in memory: what the reply buffers, what waits for the disk.
constexpr qint64 readBufferBytes = 4 * 1024 * 1024;
constexpr qint64 pendingBytesLimit = 8 * 1024 * 1024;
constexpr qint64 chunkBytes = 1024 * 1024;

HttpError timedOut(const QString &shown, std::chrono::milliseconds inactivity)
{
    return HttpError(HttpError::Type::timeout, QStringLiteral("no data from %1 for %2 s").arg(shown).arg(inactivity.count() / 1000.0));
}

} // namespace

QString loggable(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

namespace {

// Throws unless the answer is a complete 200 that was written without failure.
void checkOutcome(const NetResponse &response, const QNetworkReply &reply, const QString &writeFailure,
                  std::optional<qint64> announced, qint64 received, const QUrl &url, std::chrono::milliseconds inactivity)
{
    const auto shown = loggable(url);
    const auto error = reply.error();
    const bool canceled = error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
    if (!writeFailure.isEmpty())
        throw NvException(writeFailure);
    if (response.statusCode == 0) {
        if (canceled)
            throw timedOut(shown, inactivity);
        throw HttpError(HttpError::Type::connection, QStringLiteral("%1: %2").arg(shown, reply.errorString()));
    }
    if (response.statusCode < 200 || response.statusCode > 299)
        throw HttpError(HttpError::Type::badResponse, QStringLiteral("status %1 from GET %2").arg(response.statusCode).arg(shown),
                        response.statusCode);
    if (response.statusCode != 200)
        throw HttpError(HttpError::Type::badResponse, QStringLiteral("Download Failed (status code: %1)").arg(response.statusCode),
                        response.statusCode);
    if (error != QNetworkReply::NoError) {
        if (canceled)
            throw timedOut(shown, inactivity);
        throw HttpError(HttpError::Type::connection, QStringLiteral("%1: %2").arg(shown, reply.errorString()));
    }
    if (announced && *announced != received)
        throw HttpError(HttpError::Type::connection, QStringLiteral("%1: %2 of %3 bytes received").arg(shown).arg(received).arg(*announced));
}

} // namespace

QCoro::Task<NetResponse> fetch(std::shared_ptr<QNetworkAccessManager> http, QObject *disk, QUrl url, QString target,
                               std::chrono::milliseconds inactivity, DownloadProgress progress)
{
    // Declared before the reply, so that they outlive its connection.
    FileSink file(target, disk);
    qint64 received = 0;
    bool writeFailed = false;

    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(inactivity.count()));
    // Asking for an encoding keeps Qt from decompressing: the copy is the object as stored.
    request.setRawHeader("Accept-Encoding", "identity");
    std::unique_ptr<QNetworkReply> reply(http->get(request));
    // With the disk behind, the reply stops reading from the network: memory stays bounded.
    reply->setReadBufferSize(readBufferBytes);

    const auto drain = [&] {
        if (!reply->isOpen() || writeFailed)
            return;
        if (file.failure()) {
            writeFailed = true;
            reply->abort();
            return;
        }
        const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const auto before = received;
        while (reply->bytesAvailable() > 0 && (file.pendingBytes() < pendingBytesLimit || reply->isFinished())) {
            const auto chunk = reply->read(chunkBytes);
            if (status != 200)
                continue; // an error page is not the file
            received += chunk.size();
            file.write(chunk);
        }
        if (progress && received != before) {
            const auto announced = reply->header(QNetworkRequest::ContentLengthHeader);
            progress(received, announced.isValid() ? announced.toLongLong() : -1);
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), drain);
    file.onWritten = drain;
    co_await qCoro(reply.get()).waitForFinished();
    file.onWritten = nullptr;
    drain();

    NetResponse response;
    response.url = reply->url();
    response.method = "GET";
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.headers = reply->rawHeaderPairs();
    const auto announced = reply->header(QNetworkRequest::ContentLengthHeader);
    std::exception_ptr failure;
    try {
        checkOutcome(response, *reply, writeFailed ? file.failure().value_or(QStringLiteral("cannot write %1").arg(target)) : QString(),
                     announced.isValid() ? std::optional(announced.toLongLong()) : std::nullopt, received, url, inactivity);
        co_await file.finish();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await file.discard();
        std::rethrow_exception(failure);
    }
    co_return response;
}


} // namespace DownloadTransfer

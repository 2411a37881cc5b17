#include "download_transfer.h"

#include "nv_network_client/http_error.h"

#include <QCoro/QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace DownloadTransfer {

namespace {

// The file being written, removed unless it was completed.
class PartialFile {
public:
    explicit PartialFile(const QString &path) : _file(path) {}
    ~PartialFile()
    {
        if (!_completed) {
            _file.close();
            _file.remove();
        }
    }

    void open()
    {
        if (!QDir().mkpath(QFileInfo(_file.fileName()).absolutePath()) || !_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw NvException(QStringLiteral("cannot write %1: %2").arg(_file.fileName(), _file.errorString()));
    }

    bool write(const QByteArray &chunk) { return _file.write(chunk) == chunk.size(); }

    void complete()
    {
        const bool flushed = _file.flush();
        _file.close();
        if (!flushed || _file.error() != QFileDevice::NoError)
            throw NvException(QStringLiteral("cannot write %1: %2").arg(_file.fileName(), _file.errorString()));
        _completed = true;
    }

    QString errorString() const { return _file.errorString(); }

private:
    QFile _file;
    bool _completed = false;
};

} // namespace

QString loggable(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

QCoro::Task<NetResponse> fetch(std::shared_ptr<QNetworkAccessManager> http, QUrl url, QString target,
                               std::chrono::milliseconds inactivity, DownloadProgress progress)
{
    PartialFile file(target);
    file.open();

    QNetworkRequest request(url);
    request.setTransferTimeout(static_cast<int>(inactivity.count()));
    // Asking for an encoding keeps Qt from decompressing: the copy is the object as stored.
    request.setRawHeader("Accept-Encoding", "identity");
    // Declared before the reply, so that they outlive its connection.
    qint64 received = 0;
    bool writeFailed = false;
    std::unique_ptr<QNetworkReply> reply(http->get(request));
    const auto drain = [&] {
        if (!reply->isOpen())
            return; // aborted
        const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const auto chunk = reply->readAll();
        if (chunk.isEmpty() || status != 200 || writeFailed)
            return; // an error page is not the file
        if (!file.write(chunk)) {
            writeFailed = true;
            reply->abort();
            return;
        }
        received += chunk.size();
        if (progress) {
            const auto announced = reply->header(QNetworkRequest::ContentLengthHeader);
            progress(received, announced.isValid() ? announced.toLongLong() : -1);
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), drain);
    co_await qCoro(reply.get()).waitForFinished();
    drain();

    NetResponse response;
    response.url = reply->url();
    response.method = "GET";
    response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.headers = reply->rawHeaderPairs();
    const auto error = reply->error();
    const auto shown = loggable(url);

    if (writeFailed)
        throw NvException(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
    if (response.statusCode == 0) {
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            throw HttpError(HttpError::Type::timeout,
                            QStringLiteral("no data from %1 for %2 s").arg(shown).arg(inactivity.count() / 1000.0));
        throw HttpError(HttpError::Type::connection, QStringLiteral("%1: %2").arg(shown, reply->errorString()));
    }
    if (response.statusCode < 200 || response.statusCode > 299)
        throw HttpError(HttpError::Type::badResponse, QStringLiteral("status %1 from GET %2").arg(response.statusCode).arg(shown),
                        response.statusCode);
    if (response.statusCode != 200)
        throw HttpError(HttpError::Type::badResponse, QStringLiteral("Download Failed (status code: %1)").arg(response.statusCode),
                        response.statusCode);
    if (error != QNetworkReply::NoError) {
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            throw HttpError(HttpError::Type::timeout,
                            QStringLiteral("no data from %1 for %2 s").arg(shown).arg(inactivity.count() / 1000.0));
        throw HttpError(HttpError::Type::connection, QStringLiteral("%1: %2").arg(shown, reply->errorString()));
    }
    const auto announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() != received)
        throw HttpError(HttpError::Type::connection,
                        QStringLiteral("%1: %2 of %3 bytes received").arg(shown).arg(received).arg(announced.toLongLong()));
    file.complete();
    co_return response;
}

} // namespace DownloadTransfer

#include "download_transfer.h"

#include "download_worker.h"
#include "file_sink.h"
#include "http_answer_reader.h"
#include "nv_async/completion.h"
#include "nv_network_client/http_error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>

Q_LOGGING_CATEGORY(lcDownloadTransfer, "DownloadTransfer")

namespace DownloadTransfer {

namespace {

// What a socket holds before it is read: with the file behind, the connection stops reading and
// memory stays bounded.
constexpr qint64 socketBufferBytes = 512 * 1024;
// Without a whole percent more, the UI thread hears a transfer's progress this often at most.
constexpr std::chrono::milliseconds progressInterval{100};
constexpr int maxRedirects = 10;

// What the request line and "Host" carry, taken from the address as written.
struct Address {
    QUrl url;
    QByteArray host;   // the authority without user information
    QByteArray target; // path and query
};

// The address split as written; nothing when it is not an http or https address. Characters that
// HTTP cannot carry as they are (beyond ASCII) go out as their UTF-8 bytes percent-encoded, as
// QUrl writes them; everything else, escapes included, goes out as written.
std::optional<Address> requestAddress(const QString &text)
{
    Address address;
    address.url = QUrl(text, QUrl::StrictMode);
    const auto scheme = address.url.scheme().toLower();
    if (!address.url.isValid() || address.url.host().isEmpty() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return std::nullopt;
    QByteArray written;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = text.at(i).unicode();
        if (c <= 0x20 || c == 0x7f)
            return std::nullopt;
        if (c < 0x7f) {
            written += char(c);
            continue;
        }
        auto end = i + 1;
        while (end < text.size() && text.at(end).unicode() > 0x7f)
            ++end;
        written += QUrl::toPercentEncoding(text.mid(i, end - i));
        i = end - 1;
    }
    const auto authorityStart = written.indexOf("//");
    if (authorityStart < 0)
        return std::nullopt;
    auto authorityEnd = written.size();
    for (const char stop : {'/', '?', '#'}) {
        const auto at = written.indexOf(stop, authorityStart + 2);
        if (at >= 0)
            authorityEnd = std::min(authorityEnd, at);
    }
    const auto authority = written.mid(authorityStart + 2, authorityEnd - authorityStart - 2);
    address.host = authority.mid(authority.lastIndexOf('@') + 1);
    // A host beyond ASCII goes as its ASCII (punycode) form.
    if (address.host.contains('%')) {
        address.host = address.url.host(QUrl::EncodeUnicode).toLatin1();
        if (address.url.port() >= 0)
            address.host += ':' + QByteArray::number(address.url.port());
    }
    address.target = written.mid(authorityEnd);
    if (const auto fragment = address.target.indexOf('#'); fragment >= 0)
        address.target.truncate(fragment);
    if (!address.target.startsWith('/'))
        address.target.prepend('/');
    return address;
}

template<typename Enum>
QString keyOf(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(static_cast<int>(value)));
}

// What the awaiting coroutine and the exchange on the worker's thread share; it is touched on the
// UI thread only.
struct Link {
    Completion<NetResponse> done;
    DownloadProgress progress;
};

// Hands the outcome to the awaiting coroutine, from any thread.
void report(const std::shared_ptr<Link> &link, NetResponse response, std::exception_ptr failure)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [link, response = std::move(response), failure] {
            if (failure)
                link->done.completeError(failure);
            else
                link->done.complete(response);
        },
        Qt::QueuedConnection);
}

// One GET of one address (and the addresses it redirects to) into one file, on the worker's
// thread; it deletes itself once it has reported its outcome.
class GetExchange : public QObject {
public:
    enum class Outcome { running, answered, timedOut, connectionFailed, notHttp, writeFailed, tooManyRedirects, stopped };

    GetExchange(DownloadWorker *worker, Address address, QString target, std::chrono::milliseconds inactivity, std::shared_ptr<Link> link)
        : QObject(worker)
        , _worker(worker)
        , _address(std::move(address))
        , _sink(std::make_unique<FileSink>(std::move(target), worker->disk()))
        , _inactivity(inactivity)
        , _link(std::move(link))
    {
        _idle.setSingleShot(true);
        _idle.setInterval(inactivity);
        connect(&_idle, &QTimer::timeout, this, [this] { _end(Outcome::timedOut); });
        _progressTimer.setSingleShot(true);
        connect(&_progressTimer, &QTimer::timeout, this, [this] { _postProgress(false); });
    }

    ~GetExchange() override
    {
        // The worker is going (the program ends): the file goes with the sink, the caller hears it.
        if (_outcome == Outcome::running) {
            _outcome = Outcome::stopped;
            report(_link, {}, std::make_exception_ptr(HttpError(HttpError::Type::connection, QStringLiteral("%1: the download was stopped").arg(_shown()))));
        }
    }

    void start()
    {
        _hostKey = _address.url.scheme() + QStringLiteral("://") + _address.url.host() + QLatin1Char(':')
            + QString::number(_address.url.port(_secure() ? 443 : 80));
        QPointer<GetExchange> self(this);
        _worker->whenConnectionFree(_hostKey, this, [self] {
            if (self)
                self->_connect();
        });
    }

private:
    bool _secure() const { return _address.url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0; }
    QString _shown() const { return loggable(_address.url); }

    void _connect()
    {
        _holdsConnection = true;
        _idle.start();
        _answer = HttpAnswerReader();
        _answer.onBody = [this](const char *data, qsizetype size) { _onBody(data, size); };
        _headHandled = false;
        _socketError.clear();
        _sslErrors.clear();
        if (_secure())
            _socket = std::make_unique<QSslSocket>();
        else
            _socket = std::make_unique<QTcpSocket>();
        auto *socket = _socket.get();
        socket->setReadBufferSize(socketBufferBytes);
        if (auto *ssl = qobject_cast<QSslSocket *>(socket)) {
            connect(ssl, &QSslSocket::encrypted, this, &GetExchange::_sendHead);
            connect(ssl, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
                for (const auto &error : errors)
                    _sslErrors << error.errorString();
            });
        } else {
            connect(socket, &QTcpSocket::connected, this, &GetExchange::_sendHead);
        }
        connect(socket, &QTcpSocket::readyRead, this, &GetExchange::_read);
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
            if (socket != _socket.get())
                return;
            _socketError = error == QAbstractSocket::RemoteHostClosedError ? QString() : keyOf(error) + QStringLiteral(": ") + socket->errorString();
            _closed();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (socket == _socket.get())
                _closed();
        });
        const auto port = _address.url.port(_secure() ? 443 : 80);
        if (auto *ssl = qobject_cast<QSslSocket *>(socket))
            ssl->connectToHostEncrypted(_address.url.host(), port);
        else
            socket->connectToHost(_address.url.host(), port);
    }

    void _sendHead()
    {
        _idle.start();
        // Asking for an encoding keeps the store from compressing: the copy is the object as stored.
        _socket->write("GET " + _address.target + " HTTP/1.1\r\nHost: " + _address.host
                       + "\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n");
    }

    void _read()
    {
        if (_outcome != Outcome::running || !_socket)
            return;
        _idle.start();
        auto *buffer = _worker->readBuffer();
        qint64 n = 0;
        while (_outcome == Outcome::running && (n = _socket->read(buffer, DownloadWorker::readBufferBytes)) > 0) {
            if (!_answer.read(buffer, n)) {
                _end(Outcome::notHttp);
                return;
            }
            if (_sink->failure()) {
                _end(Outcome::writeFailed);
                return;
            }
            if (!_headHandled && _answer.status() != 0) {
                _headHandled = true;
                if (_redirected())
                    return;
            }
            if (_answer.step() == HttpAnswerReader::Step::done) {
                _end(Outcome::answered);
                return;
            }
        }
        _postProgress(false);
    }

    // The connection ended or failed: what it had sent is read first.
    void _closed()
    {
        if (_outcome != Outcome::running)
            return;
        _read();
        if (_outcome != Outcome::running)
            return;
        _answer.closed();
        _end(_answer.step() == HttpAnswerReader::Step::done ? Outcome::answered : Outcome::connectionFailed);
    }

    void _onBody(const char *data, qsizetype size)
    {
        if (_answer.status() != 200 || _sink->failure())
            return; // an error page is not the file
        if (!_sinkOpen) {
            _sinkOpen = true;
            if (!_sink->open())
                return;
        }
        _received += size;
        _sink->write(data, size);
    }

    // Follows a redirect: true when the exchange goes on with another connection (or has ended).
    bool _redirected()
    {
        const auto status = _answer.status();
        const auto location = _answer.header("location");
        if ((status != 301 && status != 302 && status != 303 && status != 307 && status != 308) || location.isEmpty())
            return false;
        if (++_redirects > maxRedirects) {
            _end(Outcome::tooManyRedirects);
            return true;
        }
        // An absolute address is used as written; a relative one is resolved against this one.
        auto next = QString::fromLatin1(location);
        const QUrl nextUrl(next, QUrl::StrictMode);
        if (nextUrl.isValid() && nextUrl.isRelative())
            next = QString::fromLatin1(_address.url.resolved(nextUrl).toEncoded());
        const auto address = requestAddress(next);
        if (!address || (_secure() && address->url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0)) {
            return false; // answered with the redirect's status
        }
        qCDebug(lcDownloadTransfer).noquote() << QStringLiteral("%1 redirected to %2").arg(_shown(), loggable(address->url));
        _redirectChain << address->url;
        _dropConnection();
        _address = *address;
        start();
        return true;
    }

    void _dropConnection()
    {
        if (_socket) {
            _socket->disconnect(this);
            _socket->abort();
            // Deleted later: this may run inside one of its signals.
            _socket.release()->deleteLater();
        }
        if (_holdsConnection) {
            _holdsConnection = false;
            _worker->connectionClosed(_hostKey);
        }
    }

    void _end(Outcome outcome)
    {
        if (_outcome != Outcome::running)
            return;
        _outcome = outcome;
        _idle.stop();
        _progressTimer.stop();
        const auto error = _socketError;
        _dropConnection();
        std::exception_ptr failure;
        try {
            _check(outcome, error);
            if (!_sinkOpen) {
                // An empty body: the file is there all the same.
                _sinkOpen = true;
                if (!_sink->open())
                    throw NvException(*_sink->failure());
            }
        } catch (...) {
            failure = std::current_exception();
        }
        _postProgress(true);
        deleteLater();
        if (failure) {
            _sink->discard();
            report(_link, {}, failure);
            return;
        }
        // The sync waits for the disk: on a thread of the disk pool, beside other copies' syncs,
        // while this thread goes on reading the other transfers' sockets.
        auto finish = [sink = std::shared_ptr<FileSink>(std::move(_sink)), link = _link, response = _response()] {
            if (sink->finish())
                report(link, response, nullptr);
            else
                report(link, {}, std::make_exception_ptr(NvException(*sink->failure())));
        };
        _worker->disk()->start(std::move(finish));
    }

    NetResponse _response() const
    {
        NetResponse response;
        response.url = _address.url;
        response.method = "GET";
        response.statusCode = _answer.status();
        response.statusMessage = QString::fromLatin1(_answer.reason());
        for (const auto &[name, value] : _answer.headers())
            response.headers.append({name, value});
        response.redirects = _redirectChain;
        response.isRedirect = !_redirectChain.isEmpty();
        return response;
    }

    // Throws unless the answer is a complete 200 that was written without failure.
    void _check(Outcome outcome, const QString &socketError) const
    {
        const auto shown = _shown();
        const auto status = _answer.status();
        if (_sink->failure())
            throw NvException(*_sink->failure());
        const auto timedOut = [&] {
            return HttpError(HttpError::Type::timeout, QStringLiteral("no data from %1 for %2 s").arg(shown).arg(_inactivity.count() / 1000.0));
        };
        const auto connectionFailure = [&] {
            auto reason = socketError;
            if (!_sslErrors.isEmpty())
                reason += QStringLiteral(" (") + _sslErrors.join(QStringLiteral("; ")) + QLatin1Char(')');
            if (outcome == Outcome::notHttp)
                reason = QStringLiteral("the answer is not HTTP");
            else if (outcome == Outcome::tooManyRedirects)
                reason = QStringLiteral("more than %1 redirects").arg(maxRedirects);
            else if (reason.isEmpty())
                reason = QStringLiteral("the connection closed before the end of the answer");
            return HttpError(HttpError::Type::connection, QStringLiteral("%1: %2").arg(shown, reason));
        };
        if (status == 0 || outcome == Outcome::tooManyRedirects) {
            if (outcome == Outcome::timedOut)
                throw timedOut();
            throw connectionFailure();
        }
        if (status < 200 || status > 299)
            throw HttpError(HttpError::Type::badResponse, QStringLiteral("status %1 from GET %2").arg(status).arg(shown), status);
        if (status != 200)
            throw HttpError(HttpError::Type::badResponse, QStringLiteral("Download Failed (status code: %1)").arg(status), status);
        if (outcome != Outcome::answered) {
            if (outcome == Outcome::timedOut)
                throw timedOut();
            if (const auto announced = _answer.announcedLength(); announced && *announced != _received)
                throw HttpError(HttpError::Type::connection, QStringLiteral("%1: %2 of %3 bytes received").arg(shown).arg(_received).arg(*announced));
            throw connectionFailure();
        }
    }

    // Hands the progress to the UI thread at each whole percent of the announced length (the
    // status replies come at every tenth), else every progressInterval at most; what a pause leaves
    // unreported follows after progressInterval, and `last` reports it before the outcome.
    void _postProgress(bool last)
    {
        if (_received == _reported || _answer.status() != 200)
            return;
        const auto announced = _answer.announcedLength();
        if (!last) {
            const bool nextPercent = announced && *announced > 0 && _received * 100 / *announced != _reported * 100 / *announced;
            const bool due = !_sincePost.isValid() || _sincePost.elapsed() >= progressInterval.count();
            if (!nextPercent && !due) {
                if (!_progressTimer.isActive())
                    _progressTimer.start(progressInterval);
                return;
            }
        }
        _reported = _received;
        _sincePost.start();
        const qint64 total = announced ? *announced : -1;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [link = _link, received = _received, total] {
                if (link->progress && !link->done.isCompleted())
                    link->progress(received, total);
            },
            Qt::QueuedConnection);
    }

    DownloadWorker *_worker;
    Address _address;
    QString _hostKey;
    std::unique_ptr<FileSink> _sink; // handed to the disk pool once the body is in
    std::chrono::milliseconds _inactivity;
    std::shared_ptr<Link> _link;
    std::unique_ptr<QTcpSocket> _socket;
    HttpAnswerReader _answer;
    QTimer _idle;
    QTimer _progressTimer;
    QElapsedTimer _sincePost;
    Outcome _outcome = Outcome::running;
    QString _socketError;
    QStringList _sslErrors;
    QList<QUrl> _redirectChain;
    int _redirects = 0;
    qint64 _received = 0;
    qint64 _reported = 0;
    bool _headHandled = false;
    bool _sinkOpen = false;
    bool _holdsConnection = false;
};

} // namespace

QString loggable(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

QCoro::Task<NetResponse> fetch(DownloadWorker *worker, QString address, QString target, std::chrono::milliseconds inactivity,
                               DownloadProgress progress)
{
    const auto request = requestAddress(address);
    if (!request)
        throw NvException(QStringLiteral("invalid download url"));
    auto link = std::make_shared<Link>();
    link->progress = std::move(progress);
    QMetaObject::invokeMethod(
        worker,
        [worker, request = *request, target, inactivity, link] {
            auto *exchange = new GetExchange(worker, request, target, inactivity, link);
            exchange->start();
        },
        Qt::QueuedConnection);
    co_return co_await link->done;
}

} // namespace DownloadTransfer

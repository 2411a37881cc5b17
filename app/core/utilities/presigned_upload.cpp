/*
 * Performs one HTTP/1.1 PUT of a local file over a raw TCP or TLS socket, writing the request head
 * by hand so that the address goes out exactly as given. put() checks the address, opens the file,
 * starts a PutExchange and awaits its ended signal, then turns the outcome and status into
 * exceptions. PutExchange runs only on socket and timer signals: it connects and sends the head,
 * waits for 100 Continue or its timer, feeds the body as the socket drains, and parses the answer
 * with HttpAnswerReader until the answer is done or a failure calls _end.
 */
#include "presigned_upload.h"

#include "http_answer_reader.h"
#include "nv_network_client/http_error.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcPresignedUpload, "PresignedUpload")

namespace PresignedUpload {

namespace {

// Longer answer text is cut to 300 characters followed by "...".
constexpr qsizetype loggedBodyChars = 300;
// The body is read from disk in pieces this large, and at most two are waiting in the socket: large
// enough that the event loop wakes rarely, small enough that nothing but the pieces is held.
constexpr qint64 pieceBytes = 256 * 1024;
// The feeding loop stops once this many bytes wait unwritten, a count that includes the TLS
// socket's encrypted backlog.
constexpr qint64 queuedBytes = 2 * pieceBytes;
// A store that ignores "Expect: 100-continue" gets the body after this long anyway.
constexpr std::chrono::milliseconds continueWait{1000};
// Of the answer's body only this much is kept for the log.
constexpr qsizetype keptBodyBytes = 16 * 1024;

QUrl strictAddress(const QByteArray &address)
{
    const auto url = QUrl::fromEncoded(address, QUrl::StrictMode);
    const auto scheme = url.scheme();
    // Throws NvException for an address that fails strict parsing, has no host, or uses any scheme
    // other than http or https.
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
    // simplified() collapses runs of whitespace, newlines included, so an answer of several lines
    // logs as one.
    const auto text = QString::fromUtf8(body).simplified();
    return text.size() > loggedBodyChars ? text.left(loggedBodyChars) + QStringLiteral("...") : text;
}

template<typename Enum>
QString enumKey(Enum value)
{
    // Gives the enumerator's name as Qt's meta-object system knows it, such as
    // "RemoteHostClosedError"; a value it does not know gives an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(static_cast<int>(value)));
}

// One PUT on a connection of its own, in the thread that starts it. The head goes out with
// "Expect: 100-continue", so that a store refusing the address says so before the body; the body
// follows from the file in pieces, topped up as the socket drains.
class PutExchange : public QObject {
    Q_OBJECT

public:
    // Stays running until _end sets one of the others, once. answered means a complete answer was
    // parsed, whatever its status.
    enum class Outcome { running, answered, timedOut, connectionFailed, notHttp, fileFailed };

    // The exchange reads the file by reference, so the file must stay open and outlive it; the
    // size is taken once here and sent as Content-Length.
    PutExchange(const QUrl &url, QFile &file, const QByteArray &contentType, UploadProgress progress, std::chrono::milliseconds inactivity)
        : _url(url), _file(file), _size(file.size()), _progress(std::move(progress))
    {
        const bool secure = url.scheme() == QStringLiteral("https");
        if (secure)
            _socket = std::make_unique<QSslSocket>();
        else
            _socket = std::make_unique<QTcpSocket>();

        // The target and the host exactly as the address writes them: the signature covers both.
        auto target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        if (!target.startsWith('/'))
            target.prepend('/');
        // With everything but the authority removed, the encoding is "//host" or "//host:port",
        // and mid(2) drops the two slashes, so an explicit port stays in Host.
        const auto host = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).mid(2);
        _head = "PUT " + target + " HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: " + contentType
            + "\r\nContent-Length: " + QByteArray::number(_size) + "\r\nConnection: close\r\n";
        // An empty file has no body to hold back, so it goes without Expect, and _sendHead starts
        // the body right after the head.
        _expectContinue = _size > 0;
        if (_expectContinue)
            _head += "Expect: 100-continue\r\n";
        _head += "\r\n";

        // Only the first keptBodyBytes of the answer's body are kept; once that much is held, min
        // yields zero and the rest is dropped.
        _answer.onBody = [this](const char *data, qsizetype size) { _body.append(data, std::min(size, keptBodyBytes - _body.size())); };
        // The inactivity timer restarts on every write, read and connection step, so it fires only
        // after a whole interval with no progress.
        _idle.setSingleShot(true);
        _idle.setInterval(inactivity);
        connect(&_idle, &QTimer::timeout, this, [this] { _end(Outcome::timedOut); });
        _continueTimer.setSingleShot(true);
        _continueTimer.setInterval(continueWait);
        // When no interim answer arrives within continueWait, the timer starts the body anyway.
        connect(&_continueTimer, &QTimer::timeout, this, &PutExchange::_startBody);

        auto *socket = _socket.get();
        if (auto *ssl = qobject_cast<QSslSocket *>(socket)) {
            // Over TLS the head waits until the handshake is done, and encryptedBytesWritten also
            // tops up the body, because the encrypted backlog counts in _waiting.
            connect(ssl, &QSslSocket::encrypted, this, &PutExchange::_sendHead);
            connect(ssl, &QSslSocket::encryptedBytesWritten, this, [this] {
                _idle.start();
                _feed();
            });
            // The errors are only collected for failure(). They are not ignored, so the handshake
            // still fails and errorOccurred ends the exchange.
            connect(ssl, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
                for (const auto &error : errors)
                    _sslErrors << error.errorString();
            });
        } else {
            connect(socket, &QTcpSocket::connected, this, &PutExchange::_sendHead);
        }
        connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 written) {
            _idle.start();
            // bytesWritten counts head and body together, so the head's remaining bytes are taken
            // off first. For example, with 300 head bytes left and 1000 written, 700 count as
            // body.
            const auto ofHead = std::min(written, _headLeft);
            _headLeft -= ofHead;
            _sent += written - ofHead;
            if (_progress && written > ofHead)
                _progress(_sent, _size);
            _feed();
        });
        connect(socket, &QTcpSocket::readyRead, this, &PutExchange::_readAnswer);
        connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            // Data that came before the error is read first, because a store may answer and close
            // at once; a complete answer then ends as answered, not as a failure.
            _readAnswer();
            if (_outcome != Outcome::running)
                return;
            // Tells the reader the connection has closed. If that completes the answer, the
            // exchange counts as answered.
            _answer.closed();
            if (_answer.step() == HttpAnswerReader::Step::done) {
                _end(Outcome::answered);
                return;
            }
            _socketError = enumKey(error);
            _end(Outcome::connectionFailed);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            // A disconnect after _end has set the outcome, including one caused by abort, is
            // ignored.
            if (_outcome != Outcome::running)
                return;
            _answer.closed();
            if (_answer.step() == HttpAnswerReader::Step::done)
                _end(Outcome::answered);
            else {
                // A close before the answer was complete is reported as the remote host closing.
                _socketError = enumKey(QAbstractSocket::RemoteHostClosedError);
                _end(Outcome::connectionFailed);
            }
        });
    }

    void start()
    {
        _idle.start();
        // A port written in the address wins; otherwise 443 is used for https and 80 for http.
        const auto port = _url.port(_url.scheme() == QStringLiteral("https") ? 443 : 80);
        if (auto *ssl = qobject_cast<QSslSocket *>(_socket.get()))
            ssl->connectToHostEncrypted(_url.host(), port);
        else
            _socket->connectToHost(_url.host(), port);
    }

    Outcome outcome() const { return _outcome; }
    int status() const { return _answer.status(); }
    // The first part of the answer's body.
    const QByteArray &body() const { return _body; }
    // Whether the whole body had left when the final answer came.
    bool bodySent() const { return _bodySent; }
    QString failure() const
    {
        // The socket error's name, followed by any TLS errors in parentheses, joined by "; ".
        return _sslErrors.isEmpty() ? _socketError : _socketError + QStringLiteral(" (") + _sslErrors.join(QStringLiteral("; ")) + QLatin1Char(')');
    }

Q_SIGNALS:
    void ended();

private:
    void _sendHead()
    {
        _idle.start();
        // _headLeft is set before the write, so bytesWritten can tell the head's bytes from the
        // body's.
        _headLeft = _head.size();
        _socket->write(_head);
        if (_expectContinue)
            _continueTimer.start();
        else
            _startBody();
    }

    void _startBody()
    {
        _continueTimer.stop();
        // The body starts only once. A second trigger (the timer after a continue, or a continue
        // after the timer) returns here, and so does any trigger after a final status, since the
        // store has then already answered.
        if (_sending || _answer.status() != 0)
            return;
        _sending = true;
        _feed();
    }

    // Tops the socket up from the file until two pieces wait in it.
    void _feed()
    {
        // Nothing is written before the body has started, after the exchange ended, or after a
        // final answer cleared _sending.
        if (!_sending || _outcome != Outcome::running)
            return;
        while (_queued < _size) {
            // With 256 KiB pieces, feeding pauses once 512 KiB wait, and each following
            // bytesWritten tops the socket up again.
            if (_waiting() >= queuedBytes)
                return;
            // The piece buffer is allocated on first use and reused for every read.
            if (_piece.isEmpty())
                _piece.resize(pieceBytes);
            // Each read is capped at what remains of the size taken at start, so a file that grew
            // is sent only up to that size.
            const auto read = _file.read(_piece.data(), std::min(pieceBytes, _size - _queued));
            // Zero or a negative count means the file ended early or could not be read; put()
            // tells the two apart with atEnd.
            if (read <= 0) {
                _end(Outcome::fileFailed);
                return;
            }
            _socket->write(_piece.constData(), read);
            _queued += read;
        }
    }

    qint64 _waiting() const
    {
        const auto *ssl = qobject_cast<const QSslSocket *>(_socket.get());
        // A QSslSocket's bytesToWrite counts plain bytes not yet encrypted, so its encrypted
        // backlog is added to count both stages.
        return _socket->bytesToWrite() + (ssl ? ssl->encryptedBytesToWrite() : 0);
    }

    void _readAnswer()
    {
        if (_outcome != Outcome::running)
            return;
        const auto bytes = _socket->readAll();
        // An empty read is not progress and does not restart the inactivity timer.
        if (bytes.isEmpty())
            return;
        _idle.start();
        // read() returns false when the bytes cannot be parsed as HTTP.
        if (!_answer.read(bytes)) {
            _end(Outcome::notHttp);
            return;
        }
        // A 100 Continue starts the body at once instead of waiting out continueWait.
        if (_answer.continued() && !_sending)
            _startBody();
        // A final answer stops the body: the store has decided.
        if (_answer.status() != 0 && _sending) {
            _sending = false;
            // The body counts as sent only when every byte was handed over and nothing is still
            // waiting in the socket; put() refuses a 2xx that came before that.
            _bodySent = _queued == _size && _waiting() == 0;
        }
        if (_answer.step() == HttpAnswerReader::Step::done)
            _end(Outcome::answered);
    }

    void _end(Outcome outcome)
    {
        // Only the first ending counts. Handlers that abort below may trigger return early because
        // _outcome is already set.
        if (_outcome != Outcome::running)
            return;
        _outcome = outcome;
        _idle.stop();
        _continueTimer.stop();
        _socket->abort();
        Q_EMIT ended();
    }

    QUrl _url;
    QFile &_file;
    const qint64 _size;
    UploadProgress _progress;
    std::unique_ptr<QTcpSocket> _socket;
    QByteArray _head;
    QByteArray _piece;
    QTimer _idle;
    QTimer _continueTimer;
    HttpAnswerReader _answer;
    QByteArray _body;
    Outcome _outcome = Outcome::running;
    QString _socketError;
    QStringList _sslErrors;
    bool _expectContinue = false;
    bool _sending = false;
    bool _bodySent = false;
    qint64 _queued = 0; // handed to the socket
    qint64 _sent = 0;   // of the body, written by the socket
    qint64 _headLeft = 0;
};

} // namespace

QString loggable(const QByteArray &address)
{
    // The address is a credential, so its query is dropped, together with user information and
    // fragment, before it appears in any log or error.
    return QUrl::fromEncoded(address).toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

QCoro::Task<> put(QByteArray address, QString filePath, QString contentType, UploadProgress progress, std::chrono::milliseconds inactivity)
{
    // strictAddress throws before the file is opened or any connection is made.
    const auto url = strictAddress(address);
    const auto shown = loggable(address);
    QFile file(filePath);
    // Unbuffered, so reads go straight into the exchange's piece buffer without QIODevice's own
    // buffering.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw NvException(QStringLiteral("Cannot read %1: %2").arg(filePath, file.errorString()));
    const auto size = file.size();

    PutExchange exchange(url, file, contentType.toUtf8(), std::move(progress), inactivity);
    exchange.start();
    // If the exchange already ended during start(), its single ended signal has passed, so only a
    // running exchange is awaited.
    if (exchange.outcome() == PutExchange::Outcome::running)
        co_await qCoro(&exchange, &PutExchange::ended);

    switch (exchange.outcome()) {
    // running is grouped with answered so that the switch names every outcome; once the await
    // returns, the exchange has ended.
    case PutExchange::Outcome::running:
    case PutExchange::Outcome::answered:
        break;
    case PutExchange::Outcome::timedOut:
        throw HttpError(HttpError::Type::timeout,
                        QStringLiteral("The upload to %1 made no progress for %2 s").arg(shown).arg(inactivity.count() / 1000.0));
    case PutExchange::Outcome::connectionFailed:
        throw HttpError(HttpError::Type::connection, QStringLiteral("The upload to %1 failed: %2").arg(shown, exchange.failure()));
    case PutExchange::Outcome::notHttp:
        throw HttpError(HttpError::Type::badResponse, QStringLiteral("The upload to %1 failed: the store's answer is not HTTP").arg(shown));
    case PutExchange::Outcome::fileFailed:
        // atEnd separates a file that shrank after its size was taken from a read error.
        throw NvException(QStringLiteral("Cannot read %1: %2").arg(filePath, file.atEnd() ? QStringLiteral("the file became shorter") : file.errorString()));
    }

    const auto status = exchange.status();
    // Every status outside 200 to 299 is refused, 3xx included, since no redirect is followed.
    if (status < 200 || status > 299) {
        qCWarning(lcPresignedUpload).noquote() << QStringLiteral("upload refused: %1 %2: %3").arg(status).arg(shown, shortened(exchange.body()));
        throw HttpError(HttpError::Type::badResponse, QStringLiteral("status %1 from PUT %2").arg(status).arg(shown), status);
    }
    // A 2xx that came while body bytes were still queued or unwritten fails here.
    if (!exchange.bodySent()) {
        // Whatever the store kept, it is not the whole file.
        throw HttpError(HttpError::Type::badResponse,
                        QStringLiteral("status %1 from PUT %2 before the whole file was sent").arg(status).arg(shown), status);
    }
    qCDebug(lcPresignedUpload).noquote() << QStringLiteral("uploaded %1 bytes to %2").arg(size).arg(shown);
}

} // namespace PresignedUpload

#include "presigned_upload.moc"

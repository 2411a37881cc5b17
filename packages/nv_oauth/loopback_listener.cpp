/*
 * Runs a one-shot loopback HTTP server for the sign-in redirect. listen binds the IPv4 loopback
 * and, when possible, the IPv6 one. waitForCode arms the deadline and awaits a shared Completion.
 * Each connection buffers its request head up to the blank line, and _serve then answers it and,
 * for the redirect, ends the wait. Every ending (_finish, _fail, close) takes _outcome out of the
 * member and completes it through deliverLater, so it completes at most once and only after the
 * current signal returns.
 */
#include "loopback_listener.h"

#include "nv_exception/nv_exception.h"

namespace {

// A request head larger than this is no browser's redirect.
constexpr qsizetype maxRequestHead = 16 * 1024;

QString durationText(std::chrono::milliseconds timeout)
{
    const auto ms = timeout.count();
    // Whole minutes read as minutes, other values as seconds: 300000 ms gives "5 minutes" and
    // 90000 ms gives "90 seconds".
    return ms % 60000 == 0 ? QStringLiteral("%1 minutes").arg(ms / 60000) : QStringLiteral("%1 seconds").arg(ms / 1000.0);
}

// Resumes the waiter from the event loop, so that it never runs inside the listener's own calls.
template<typename Apply>
void deliverLater(std::shared_ptr<Completion<std::optional<QUrlQuery>>> outcome, Apply apply)
{
    // A null outcome means there is no waiter or the wait has already ended, so repeated close or
    // finish calls do nothing.
    if (!outcome || outcome->isCompleted())
        return;
    // The lambda holds its own shared pointer, so the Completion still exists if the listener is
    // destroyed before the timer fires.
    QTimer::singleShot(0, [outcome = std::move(outcome), apply = std::move(apply)] { apply(*outcome); });
}

} // namespace

LoopbackListener::LoopbackListener(QString redirectPath, std::chrono::milliseconds timeout)
    : _redirectPath(redirectPath.isEmpty() ? QStringLiteral("/") : std::move(redirectPath))
    , _timeout(timeout)
{
    _deadline.setSingleShot(true);
    // The timer itself is the connection's context, and the listener owns the timer, so the
    // deadline cannot fire after the listener is gone.
    QObject::connect(&_deadline, &QTimer::timeout, &_deadline,
                     [this] { _fail(QStringLiteral("The browser did not return from the sign-in page within %1").arg(durationText(_timeout))); });
}

LoopbackListener::~LoopbackListener()
{
    close();
}

bool LoopbackListener::listen(quint16 port)
{
    // Listening again first closes the old servers and ends any pending wait with nothing.
    close();
    _v4 = std::make_unique<QTcpServer>();
    if (!_v4->listen(QHostAddress::LocalHost, port)) {
        _v4.reset();
        return false;
    }
    // The same port on the IPv6 loopback, when the machine has one; "localhost" may resolve there.
    _v6 = std::make_unique<QTcpServer>();
    // Uses the port actually bound on IPv4, so port 0 gets the same chosen port on both addresses.
    // Failing on IPv6 is not an error.
    if (!_v6->listen(QHostAddress::LocalHostIPv6, _v4->serverPort()))
        _v6.reset();
    for (auto *server : {_v4.get(), _v6.get()}) {
        if (server)
            QObject::connect(server, &QTcpServer::newConnection, server, [this, server] { _accept(server); });
    }
    return true;
}

quint16 LoopbackListener::port() const
{
    return _v4 ? _v4->serverPort() : 0;
}

bool LoopbackListener::isListening() const
{
    return _v4 && _v4->isListening();
}

void LoopbackListener::close()
{
    _deadline.stop();
    // Ending with nothing here is what makes cancelLogin, or destroying the listener, resume a
    // pending waitForCode with an empty result.
    deliverLater(std::exchange(_outcome, nullptr), [](Outcome &outcome) { outcome.complete(std::nullopt); });
    // Connections stay children of their server until the listener goes; an answered one is left
    // to hand its answer over.
    for (auto *server : {_v4.get(), _v6.get()}) {
        if (!server)
            continue;
        server->close();
        for (auto *connection : server->findChildren<QTcpSocket *>()) {
            // The flag is set by _answer. An unanswered socket, such as a browser's connection
            // opened ahead of time, is cut off.
            if (!connection->property("answered").toBool())
                connection->abort();
        }
    }
}

QCoro::Task<std::optional<QUrlQuery>> LoopbackListener::waitForCode(QString expectedState)
{
    // When the listener is not listening (never bound, or already closed), the result is nothing
    // at once and no deadline starts.
    if (!isListening())
        co_return std::nullopt;
    _expectedState = std::move(expectedState);
    auto outcome = std::make_shared<Outcome>();
    _outcome = outcome;
    _deadline.start(_timeout);
    // Only the shared outcome is touched after this point: the listener may be gone by then.
    co_return co_await *outcome;
}

void LoopbackListener::_accept(QTcpServer *server)
{
    while (auto *connection = server->nextPendingConnection()) {
        // Each connection gets its own buffer, captured by the lambda, because a request head may
        // arrive over several reads.
        auto head = std::make_shared<QByteArray>();
        QObject::connect(connection, &QTcpSocket::readyRead, connection, [this, connection, head] {
            *head += connection->readAll();
            const auto end = head->indexOf("\r\n\r\n");
            // Only the head is served. Anything after the blank line is dropped, and the buffer is
            // emptied.
            if (end >= 0)
                _serve(connection, std::exchange(*head, {}).left(end));
            else if (head->size() > maxRequestHead)
                _answer(connection, 431, "Request Header Fields Too Large", {});
        });
        // A socket that disconnects deletes itself. The others stay children of their server.
        QObject::connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
    }
}

void LoopbackListener::_serve(QTcpSocket *connection, const QByteArray &head)
{
    // "GET /path?query HTTP/1.1"
    const auto requestLine = head.left(head.indexOf("\r\n"));
    const QUrl target(QString::fromLatin1(requestLine.split(' ').value(1)));
    const QUrlQuery query(target.query());
    // With no waiter, every request gets 404, even the redirect. With path /cb, "GET
    // /cb?code=x&state=s" matches and "GET /favicon.ico" does not.
    const bool redirect = _outcome && (target.path().isEmpty() ? QStringLiteral("/") : target.path()) == _redirectPath;
    const bool hasCode = query.hasQueryItem(QStringLiteral("code"));
    if (!redirect || (!hasCode && !query.hasQueryItem(QStringLiteral("error")))) {
        _answer(connection, 404, "Not Found", {});
        return;
    }
    // A code with the wrong state, or an "error" parameter, is answered 400 and still ends the
    // wait with nothing, so one bad redirect ends the attempt.
    if (hasCode && query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == _expectedState) {
        _answer(connection, 200, "OK", completionPage);
        _finish(query);
    } else {
        _answer(connection, 400, "Bad Request", "Sign-in failed. Please close the window and try again.\n");
        _finish(std::nullopt);
    }
}

void LoopbackListener::_answer(QTcpSocket *connection, int status, const QByteArray &reason, const QByteArray &body)
{
    connection->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\ncontent-type: text/html\r\ncontent-length: "
                      + QByteArray::number(body.size()) + "\r\nconnection: close\r\n\r\n" + body);
    connection->flush();
    // The socket is marked before disconnecting, so close leaves it to finish writing instead of
    // aborting it.
    connection->setProperty("answered", true);
    connection->disconnectFromHost();
}

void LoopbackListener::_finish(std::optional<QUrlQuery> query)
{
    deliverLater(std::exchange(_outcome, nullptr), [query = std::move(query)](Outcome &outcome) { outcome.complete(query); });
    // _outcome is already null when close runs, so close does not complete the wait a second time
    // with nothing.
    close();
}

void LoopbackListener::_fail(QString reason)
{
    // The deadline completes the wait with an NvException error that carries the readable time-out
    // text.
    deliverLater(std::exchange(_outcome, nullptr), [reason = std::move(reason)](Outcome &outcome) { outcome.completeError(std::make_exception_ptr(NvException(reason))); });
    close();
}

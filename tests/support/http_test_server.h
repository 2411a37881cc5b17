/*
 * Serves HTTP/1.1 on a loopback port that the system picks. Incoming data piles up per socket
 * until the head and the Content-Length body are complete. Then one Request is recorded and
 * answered by handler if it is set, or otherwise by the exact-path table, with a JSON 404 for
 * unknown paths. Every answer closes the connection after an optional delay, and the socket
 * deletes itself once it is disconnected.
 */
#pragma once

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

// A small HTTP/1.1 server on loopback for tests: answers requests from a table of paths and
// records every path it was asked for. A request with a body is answered once the whole body came.
class HttpTestServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
    };
    struct Request {
        QByteArray method;
        QString path; // with the query
        QHash<QByteArray, QByteArray> headers; // lower-case names
        QByteArray body;
    };
    // Answers every request when set; the table is used otherwise.
    std::function<Answer(const Request &)> handler;
    QList<Request> received;

    HttpTestServer()
    {
        // Port 0 is implied, so the system chooses the port, and url() reads it back.
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several connections, so the loop drains all
            // of them.
            while (auto *socket = _server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { _serve(socket); });
        });
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path);
    }
    void answer(const QString &path, Answer answer) { _answers.insert(path, std::move(answer)); }
    const QStringList &requests() const { return _requests; }

private:
    void _serve(QTcpSocket *socket)
    {
        auto &buffer = _buffers[socket];
        buffer += socket->readAll();
        // The head is still partial, so the server waits for the next readyRead.
        if (!buffer.contains("\r\n\r\n"))
            return;
        const auto headEnd = buffer.indexOf("\r\n\r\n");
        const auto head = buffer.left(headEnd);
        const auto lines = head.split('\n');
        Request request;
        // A request line of "POST /x HTTP/1.1" gives the method POST and the path "/x".
        request.method = lines.value(0).split(' ').value(0);
        request.path = QString::fromLatin1(lines.value(0).split(' ').value(1));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const auto colon = lines[i].indexOf(':');
            // Lines are split on '\n' alone, so trimmed() also strips the trailing '\r'; a line
            // without a name before its colon is skipped.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A missing header reads as 0, so a GET is answered as soon as its head arrives.
        const auto length = request.headers.value("content-length").toLongLong();
        // If the head ends at 100 and the buffer holds 150 bytes, 46 body bytes are present; with
        // a length of 60 the server keeps waiting.
        if (buffer.size() - headEnd - 4 < length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        _buffers.remove(socket);
        _requests << request.path;
        received << request;
        // Table lookups match the path including its query string.
        const auto answer = handler ? handler(request) : _answers.value(request.path, Answer{404, "{\"message\":\"not found\"}"});
        const auto reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body;
        // The timer is parented to the socket, so it cannot fire after the socket is gone.
        QTimer::singleShot(answer.delayMs, socket, [socket, reply] {
            socket->write(reply);
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer _server;
    QHash<QString, Answer> _answers;
    QHash<QTcpSocket *, QByteArray> _buffers;
    QStringList _requests;
};

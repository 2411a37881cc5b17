#pragma once

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP/1.1 server on loopback for tests: answers GET requests from a table of paths and
// records every path it was asked for.
class HttpTestServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
    };

    HttpTestServer()
    {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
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
        if (!buffer.contains("\r\n\r\n"))
            return;
        const auto path = QString::fromLatin1(buffer.split(' ').value(1));
        _buffers.remove(socket);
        _requests << path;
        const auto answer = _answers.value(path, Answer{404, "{\"message\":\"not found\"}"});
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body);
        socket->disconnectFromHost();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer _server;
    QHash<QString, Answer> _answers;
    QHash<QTcpSocket *, QByteArray> _buffers;
    QStringList _requests;
};

#include "loopback_listener.h"

#include <QCoro/QCoroAbstractSocket>

bool LoopbackListener::listen(quint16 port)
{
    close();
    _v4 = std::make_unique<QTcpServer>();
    if (!_v4->listen(QHostAddress::LocalHost, port)) {
        _v4.reset();
        return false;
    }
    // The same port on the IPv6 loopback, when the machine has one; "localhost" may resolve there.
    _v6 = std::make_unique<QTcpServer>();
    if (!_v6->listen(QHostAddress::LocalHostIPv6, _v4->serverPort()))
        _v6.reset();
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
    if (_arrival && !_arrival->isCompleted())
        _arrival->complete(nullptr);
    if (_v4)
        _v4->close();
    if (_v6)
        _v6->close();
}

QCoro::Task<std::optional<QUrlQuery>> LoopbackListener::waitForCode(QString expectedState)
{
    if (!isListening())
        co_return std::nullopt;
    // The first connection on either address.
    _arrival = std::make_shared<Completion<QTcpSocket *>>();
    const auto arrival = _arrival;
    for (auto *server : {_v4.get(), _v6.get()}) {
        if (!server)
            continue;
        QObject::connect(server, &QTcpServer::newConnection, server, [server, arrival] {
            if (!arrival->isCompleted())
                arrival->complete(server->nextPendingConnection());
        });
    }
    auto *socket = co_await *arrival;
    if (!socket)
        co_return std::nullopt; // closed while waiting
    std::unique_ptr<QTcpSocket> connection(socket);
    connection->setParent(nullptr);

    QByteArray request;
    while (!request.contains("\r\n") && connection->state() == QAbstractSocket::ConnectedState)
        request += co_await qCoro(connection.get()).read(4096, std::chrono::seconds(10));
    const auto target = request.left(request.indexOf("\r\n")).split(' ').value(1);
    const QUrlQuery query(QUrl(QString::fromLatin1(target)).query());

    const bool accepted = query.hasQueryItem(QStringLiteral("code")) && query.queryItemValue(QStringLiteral("state")) == expectedState;
    const QByteArray body = accepted ? QByteArray(completionPage) : QByteArray("Sign-in failed. Please close the window and try again.\n");
    connection->write((accepted ? "HTTP/1.1 200 OK" : "HTTP/1.1 400 Bad Request") + QByteArray("\r\ncontent-type: text/html\r\ncontent-length: ")
                      + QByteArray::number(body.size()) + "\r\nconnection: close\r\n\r\n" + body);
    connection->flush();
    connection->waitForBytesWritten(1000);
    connection->disconnectFromHost();
    close();
    if (!accepted)
        co_return std::nullopt;
    co_return query;
}

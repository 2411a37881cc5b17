#include "single_instance.h"

#include <QCryptographicHash>
#include <QLocalSocket>

namespace {
constexpr auto showRequest = "show\n";
constexpr int connectTimeoutMs = 1000;
} // namespace

QString SingleInstance::keyFor(const QString &user, const QString &documentsFolder)
{
    const auto hash = QCryptographicHash::hash((user + QLatin1Char('\n') + documentsFolder).toUtf8(),
                                               QCryptographicHash::Sha256);
    return QStringLiteral("stavo-") + QString::fromLatin1(hash.toHex().left(24));
}

SingleInstance::SingleInstance(QString key)
    : _key(std::move(key))
{
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&_server, &QLocalServer::newConnection, this, &SingleInstance::_onConnection);
}

SingleInstance::Claim SingleInstance::claim()
{
    if (_askRunningToShow())
        return Claim::alreadyRunning;
    if (_server.listen(_key))
        return Claim::claimed;
    // Two starts at the same moment: the other one may have won the name in between.
    if (_askRunningToShow())
        return Claim::alreadyRunning;
    // Nobody answers: the name is left over from a process that died. Take it over.
    QLocalServer::removeServer(_key);
    return _server.listen(_key) ? Claim::claimed : Claim::cannotLock;
}

bool SingleInstance::_askRunningToShow()
{
    QLocalSocket socket;
    socket.connectToServer(_key);
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(showRequest);
    socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::_onConnection()
{
    while (auto *socket = _server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains("show"))
                Q_EMIT showRequested();
        });
    }
}

#include "single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

namespace {
constexpr auto showRequest = "show\n";
constexpr int connectTimeoutMs = 1000;
// The running instance closes the connection once it has read the request.
constexpr int answerTimeoutMs = 5000;
// How long a later start waits for the first one, which holds the lock, to open its socket.
constexpr int firstStartingMs = 10000;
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

SingleInstance::~SingleInstance()
{
#if defined(Q_OS_WIN)
    if (_mutex)
        ::CloseHandle(_mutex);
#endif
}

SingleInstance::Claim SingleInstance::claim()
{
#if defined(Q_OS_WIN)
    return _claimWithMutex();
#else
    return _claimWithLockFile();
#endif
}

bool SingleInstance::_askUntilAnswered()
{
    const QDeadlineTimer deadline(firstStartingMs);
    while (!_askRunningToShow(connectTimeoutMs)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

#if !defined(Q_OS_WIN)
SingleInstance::Claim SingleInstance::_claimWithLockFile()
{
    // Taking the lock file is atomic, where two starts could both find nobody listening and both
    // listen (the second removing the first's socket as a leftover). A lock of a process that died
    // is taken over: QLockFile looks for its process.
    const auto path = QDir::isAbsolutePath(_key) ? _key + QStringLiteral(".lock")
                                                 : QDir(QDir::tempPath()).filePath(_key + QStringLiteral(".lock"));
    _lock = std::make_unique<QLockFile>(path);
    _lock->setStaleLockTime(0);
    if (!_lock->tryLock(0)) {
        if (_lock->error() != QLockFile::LockFailedError) {
            _error = QStringLiteral("cannot create the lock file %1").arg(path);
            return Claim::cannotLock;
        }
        _askUntilAnswered();
        return Claim::alreadyRunning;
    }
    // A socket left by a process that died.
    QLocalServer::removeServer(_key);
    return _server.listen(_key) ? Claim::claimed : Claim::cannotLock;
}
#endif

#if defined(Q_OS_WIN)
SingleInstance::Claim SingleInstance::_claimWithMutex()
{
    // Creating a named mutex is atomic: exactly one start creates it. Windows frees it with the
    // process that held it, so a crashed instance leaves nothing behind.
    const auto name = (QStringLiteral("Local\\") + _key).toStdWString();
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
    const auto error = ::GetLastError();
    if (!mutex) {
        _error = QStringLiteral("cannot create the mutex %1: error %2").arg(_key).arg(error);
        return Claim::cannotLock;
    }
    if (error == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        // The first instance opens its pipe a moment after taking the mutex.
        _askUntilAnswered();
        return Claim::alreadyRunning;
    }
    _mutex = mutex;
    return _server.listen(_key) ? Claim::claimed : Claim::cannotLock;
}
#endif

bool SingleInstance::_askRunningToShow(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(_key);
    if (!socket.waitForConnected(timeoutMs))
        return false;
#if defined(Q_OS_WIN)
    // Windows lets a process take the foreground only when the one in front allows it: this start
    // has the user's input, so it hands that right to the running instance before asking.
    ULONG pid = 0;
    if (::GetNamedPipeServerProcessId(reinterpret_cast<HANDLE>(socket.socketDescriptor()), &pid)) {
        _runningProcessId = pid;
        ::AllowSetForegroundWindow(pid);
    }
#endif
    socket.write(showRequest);
    socket.waitForBytesWritten(timeoutMs);
    // Closed only once the request has been read: a pipe closed at once may lose it (Wine does).
    if (socket.state() == QLocalSocket::ConnectedState)
        socket.waitForDisconnected(answerTimeoutMs);
    socket.abort();
    return true;
}

void SingleInstance::_onConnection()
{
    while (auto *socket = _server.nextPendingConnection()) {
        const auto read = [this, socket] {
            if (!socket->readAll().contains("show"))
                return;
            Q_EMIT showRequested();
            socket->disconnectFromServer(); // tells the later start it was heard
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // On Windows the request may have been read before the socket was handed out here: no
        // readyRead follows then.
        if (socket->bytesAvailable() > 0)
            read();
    }
}

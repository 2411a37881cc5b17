#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>

class QLockFile;

// One running program per user and documents folder. The first instance listens on a local socket
// named after both; a later start connects to it, asks it to show its window, and ends.
// Who is first is decided by a lock taken atomically before listening (a named mutex on Windows, a
// lock file elsewhere): a socket's name alone lets two starts at the same moment both listen.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static QString keyFor(const QString &user, const QString &documentsFolder);

    enum class Claim {
        claimed,
        alreadyRunning, // another live instance holds the name; it has been asked to come to the front
        cannotLock,     // the name cannot be taken for another reason: errorString() says which
    };

    explicit SingleInstance(QString key);
    ~SingleInstance() override;

    // Claims the name for this process.
    Claim claim();
    QString errorString() const { return _error.isEmpty() ? _server.errorString() : _error; }
    // After alreadyRunning: the running instance's process id where the platform tells it (Windows,
    // which lets only that process take the foreground when asked), else 0.
    quint32 runningProcessId() const { return _runningProcessId; }

Q_SIGNALS:
    void showRequested();

private:
    bool _askRunningToShow(int timeoutMs);
    // Asks until the first instance answers, or it has had long enough to start.
    bool _askUntilAnswered();
    void _onConnection();
#if defined(Q_OS_WIN)
    Claim _claimWithMutex();
    void *_mutex = nullptr;
#else
    Claim _claimWithLockFile();
    std::unique_ptr<QLockFile> _lock;
#endif

    QString _key;
    QString _error;
    quint32 _runningProcessId = 0;
    QLocalServer _server;
};

#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// One running program per user and documents folder. The first instance listens on a local socket
// named after both; a later start connects to it, asks it to show its window, and ends.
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

    // Claims the name for this process.
    Claim claim();
    QString errorString() const { return _server.errorString(); }

Q_SIGNALS:
    void showRequested();

private:
    bool _askRunningToShow();
    void _onConnection();

    QString _key;
    QLocalServer _server;
};

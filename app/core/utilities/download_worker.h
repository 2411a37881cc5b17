#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>

class QThreadPool;

// The thread that downloads run on, and what its transfers share. Sockets and files are read and
// written there, never on the UI thread, which only hears each transfer's progress now and then
// and its end. Lives on that thread; every member is used there only.
//
// At most connectionsPerHost connections to one host are open at once; further transfers wait
// their turn in the order they came. Transfers read their sockets into one buffer, in turn. What
// waits for the disk (a finished copy's sync, its rename) runs on the threads of `disk`, side by
// side, so that the sockets are never left unread meanwhile and the disk commits the syncs of many
// copies together.
class DownloadWorker : public QObject {
public:
    // As many as `curl --parallel` opens by default for a session's files; a whole day of files
    // waits its turn instead of opening hundreds of connections.
    static constexpr int connectionsPerHost = 32;
    static constexpr qsizetype readBufferBytes = 1024 * 1024;

    explicit DownloadWorker(QThreadPool *disk) : _disk(disk) {}

    QThreadPool *disk() const { return _disk; }

    // Calls `start` as soon as a connection to `host` may be opened: at once while fewer than
    // connectionsPerHost are open, else when one closes. Nothing is called once `owner` is gone.
    void whenConnectionFree(const QString &host, QObject *owner, std::function<void()> start);
    // A connection that whenConnectionFree let open has closed.
    void connectionClosed(const QString &host);
    int openConnections(const QString &host) const { return _hosts.value(host).open; }

    // The buffer a transfer reads its socket into; its contents are gone once the transfer returns
    // to the event loop.
    char *readBuffer();

private:
    struct Waiting {
        QPointer<QObject> owner;
        std::function<void()> start;
    };
    struct Host {
        int open = 0;
        std::deque<Waiting> waiting;
    };
    QThreadPool *_disk;
    QHash<QString, Host> _hosts;
    QByteArray _readBuffer;
};

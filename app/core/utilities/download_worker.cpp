/*
 * Counts the open connections per host key and queues `start` callbacks beyond connectionsPerHost.
 * When a connection closes, the next waiter whose owner still lives starts. A host's entry is
 * dropped once it has nothing open and nothing waiting.
 */
#include "download_worker.h"

void DownloadWorker::whenConnectionFree(const QString &host, QObject *owner, std::function<void()> start)
{
    auto &entry = _hosts[host];
    // With 31 open, a call counts itself and starts at once; with 32 open, it joins the queue.
    if (entry.open < connectionsPerHost) {
        ++entry.open;
        start();
        return;
    }
    entry.waiting.push_back({QPointer<QObject>(owner), std::move(start)});
}

void DownloadWorker::connectionClosed(const QString &host)
{
    const auto found = _hosts.find(host);
    if (found == _hosts.end())
        return;
    auto &entry = *found;
    --entry.open;
    while (!entry.waiting.empty() && entry.open < connectionsPerHost) {
        auto next = std::move(entry.waiting.front());
        entry.waiting.pop_front();
        // A waiter whose owner has been destroyed is dropped without taking a slot.
        if (!next.owner)
            continue;
        ++entry.open;
        next.start();
        // `start` may have closed its connection at once and changed the table.
        return;
    }
    if (entry.open == 0 && entry.waiting.empty())
        _hosts.erase(found);
}

char *DownloadWorker::readBuffer()
{
    // Allocated on first use only, then shared in turn by every transfer.
    if (_readBuffer.isEmpty())
        _readBuffer.resize(readBufferBytes);
    return _readBuffer.data();
}

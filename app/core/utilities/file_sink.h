#pragma once

#include "nv_async/completion.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <functional>
#include <memory>
#include <optional>

// Runs `step` on the thread of `diskContext` and waits for it; the failure it returns is thrown here
// as an NvException.
QCoro::Task<> onDiskThread(QObject *diskContext, std::function<std::optional<QString>()> step);

// A file written on the disk thread, so that a slow disk never holds up the event loop: the
// kernel may block a write for seconds when many dirty pages wait. The sink lives on the UI thread;
// its file is touched only on the disk thread. Unless finish() succeeded, the file is closed and
// removed when the sink goes.
class FileSink : public QObject {
public:
    // `disk` is an object living on the disk thread; calls are queued to it in order.
    FileSink(QString path, QObject *disk);
    ~FileSink() override;

    // Queues `chunk`; pendingBytes() counts it until the disk thread has written it.
    void write(QByteArray chunk);
    qint64 pendingBytes() const { return _pending; }
    // The first failure the disk thread reported (opening or writing), if any.
    const std::optional<QString> &failure() const { return _failure; }
    // Called on the UI thread each time a chunk has been written (or failed).
    std::function<void()> onWritten;

    // Flushes, syncs to the disk and closes the file; fails with the first failure of any step.
    QCoro::Task<> finish();
    // Closes and removes the file.
    QCoro::Task<> discard();

private:
    struct Disk;
    std::shared_ptr<Disk> _disk;
    QObject *_diskContext;
    qint64 _pending = 0;
    std::optional<QString> _failure;
    // Runs `step` on the disk thread and resumes with its failure, if any, on the UI thread.
    QCoro::Task<> _onDisk(std::function<void(Disk &)> step);

    bool _settled = false; // finished or discarded: nothing is left to remove
};

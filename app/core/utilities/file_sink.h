#pragma once

#include "nv_async/completion.h"

#include <QFile>
#include <QString>

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

// Runs `step` on a thread of `disk` and waits for it; the failure it returns is thrown here as an
// NvException.
QCoro::Task<> onDiskThread(QThreadPool *disk, std::function<std::optional<QString>()> step);

// The file a transfer writes, used on one thread at a time and never on the UI thread: the kernel
// may block a write for seconds when many dirty pages wait. Unless finish() succeeded, the file is
// closed and removed when the sink goes.
//
// On Linux the written data is handed to the disk right behind the transfer, megabyte by megabyte,
// and every syncStep bytes a sync of what is there runs on a thread of `disk`, while the transfer
// goes on: finish() then waits only for the last few megabytes instead of the whole file (a
// gigabyte took the disk half a second more than the transfer itself, measured by bench_downloads).
// Elsewhere finish() syncs the whole file.
class FileSink {
public:
    static constexpr qint64 syncStep = 64 * 1024 * 1024;

    // `disk` runs the syncs along the way; without it only finish() syncs.
    explicit FileSink(QString path, QThreadPool *disk = nullptr);
    ~FileSink();
    FileSink(const FileSink &) = delete;
    FileSink &operator=(const FileSink &) = delete;

    // Makes the file's folder and opens it; false (and failure() set) when either fails.
    bool open();
    // Writes the bytes; false from the first failure on (failure() tells it).
    bool write(const char *data, qint64 size);
    // The first failure (opening, writing or finishing), if any.
    const std::optional<QString> &failure() const { return _failure; }
    qint64 written() const { return _written; }

    // Flushes, syncs to the disk and closes the file; false with the first failure of any step.
    bool finish();
    // Closes and removes the file.
    void discard();

private:
    void _fail(const QString &what);
    void _writeBehind();

    QFile _file;
    QThreadPool *_disk;
    std::optional<QString> _failure;
    qint64 _written = 0;
    qint64 _handedToDisk = 0; // the bytes whose writing to the disk has been started
    qint64 _syncedUpTo = 0;   // the bytes a sync along the way has covered (or covers now)
    std::shared_ptr<std::atomic<bool>> _syncing = std::make_shared<std::atomic<bool>>(false);
    bool _settled = false; // finished or discarded: nothing is left to remove
};

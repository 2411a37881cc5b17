#pragma once

#include "nv_async/completion.h"

#include <QFile>
#include <QString>

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <functional>
#include <optional>

class QThreadPool;

// Runs `step` on a thread of `disk` and waits for it; the failure it returns is thrown here as an
// NvException.
QCoro::Task<> onDiskThread(QThreadPool *disk, std::function<std::optional<QString>()> step);

// The file a transfer writes, used on one thread at a time and never on the UI thread: the kernel
// may block a write for seconds when many dirty pages wait. Unless finish() succeeded, the file is
// closed and removed when the sink goes.
//
// On Linux the written data is sent to the disk right behind the transfer, megabyte by megabyte,
// and the sink waits for what was sent more than a few megabytes ago: finish() then syncs only
// the last megabyte or so instead of the whole file, and a fast network never piles gigabytes of
// dirty pages on a slower disk.
class FileSink {
public:
    explicit FileSink(QString path);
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
    std::optional<QString> _failure;
    qint64 _written = 0;
    qint64 _sentToDisk = 0; // what was handed to the disk so far
    qint64 _waitedFor = 0;  // what is known to be on the disk
    bool _settled = false;   // finished or discarded: nothing is left to remove
};

#include "file_sink.h"

#include "nv_docstore_client/durable_file.h"
#include "nv_exception/nv_exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
// What is written is handed to the disk in steps this large.
constexpr qint64 writeBehindStep = 1024 * 1024;
} // namespace

QCoro::Task<> onDiskThread(QThreadPool *disk, std::function<std::optional<QString>()> step)
{
    auto done = std::make_shared<Completion<bool>>();
    disk->start([done, step = std::move(step)] {
        const auto failure = step();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [done, failure] {
                if (failure)
                    done->completeError(std::make_exception_ptr(NvException(*failure)));
                else
                    done->complete(true);
            },
            Qt::QueuedConnection);
    });
    co_await *done;
}

FileSink::FileSink(QString path, QThreadPool *disk)
    : _file(std::move(path))
    , _disk(disk)
{
}

FileSink::~FileSink()
{
    if (!_settled)
        discard();
}

void FileSink::_fail(const QString &what)
{
    if (!_failure)
        _failure = QStringLiteral("cannot write %1: %2").arg(_file.fileName(), what);
}

bool FileSink::open()
{
    // Unbuffered: each piece goes to the kernel as it comes, with no copy in between.
    if (!QDir().mkpath(QFileInfo(_file.fileName()).absolutePath()) || !_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        _fail(_file.errorString());
    return !_failure;
}

bool FileSink::write(const char *data, qint64 size)
{
    while (!_failure && size > 0) {
        const auto n = _file.write(data, size);
        if (n <= 0) {
            _fail(_file.errorString());
            break;
        }
        data += n;
        size -= n;
        _written += n;
    }
    if (!_failure)
        _writeBehind();
    return !_failure;
}

void FileSink::_writeBehind()
{
#if defined(Q_OS_LINUX)
    // Only hints: the sync in finish() is what counts, so a file that cannot take them (a device)
    // is not failed here.
    if (_written - _handedToDisk < writeBehindStep)
        return;
    const int fd = _file.handle();
    ::sync_file_range(fd, _handedToDisk, _written - _handedToDisk, SYNC_FILE_RANGE_WRITE);
    _handedToDisk = _written;
    if (!_disk || _written - _syncedUpTo < syncStep || _syncing->load())
        return;
    // On a descriptor of its own: the sink may close its own meanwhile.
    const int copy = ::dup(fd);
    if (copy < 0)
        return;
    _syncedUpTo = _written;
    _syncing->store(true);
    _disk->start([copy, syncing = _syncing] {
        ::fdatasync(copy);
        ::close(copy);
        syncing->store(false);
    });
#endif
}

bool FileSink::finish()
{
    _settled = true;
    // On the disk before anyone renames it into place: after a power cut a finished copy is whole,
    // never empty or short.
    if (!_failure) {
        try {
            durable::syncFile(_file);
        } catch (const NvException &e) {
            _failure = e.message();
        }
    }
    _file.close();
    if (!_failure && _file.error() != QFileDevice::NoError)
        _fail(_file.errorString());
    if (_failure)
        _file.remove();
    return !_failure;
}

void FileSink::discard()
{
    _settled = true;
    _file.close();
    _file.remove();
}

#include "file_sink.h"

#include "nv_docstore_client/durable_file.h"
#include "nv_exception/nv_exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#endif

namespace {
// What is written is handed to the disk in steps this large, and the sink waits for the disk once
// this much more is on its way.
constexpr qint64 writeBehindStep = 1024 * 1024;
constexpr qint64 writeBehindLag = 16 * 1024 * 1024;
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

FileSink::FileSink(QString path)
    : _file(std::move(path))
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
    // Only a hint: the sync in finish() is what counts, so a file that cannot take it (a device)
    // is not failed here.
    if (_written - _sentToDisk < writeBehindStep)
        return;
    const int fd = _file.handle();
    ::sync_file_range(fd, _sentToDisk, _written - _sentToDisk, SYNC_FILE_RANGE_WRITE);
    _sentToDisk = _written;
    if (_sentToDisk - _waitedFor > writeBehindLag) {
        const auto upTo = _sentToDisk - writeBehindLag / 2;
        ::sync_file_range(fd, _waitedFor, upTo - _waitedFor, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        _waitedFor = upTo;
    }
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

#include "file_sink.h"

#include "nv_docstore_client/durable_file.h"
#include "nv_exception/nv_exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

// The file and its first failure; only the disk thread touches it.
struct FileSink::Disk {
    QFile file;
    std::optional<QString> failure;

    void fail(const QString &what)
    {
        if (!failure)
            failure = QStringLiteral("cannot write %1: %2").arg(file.fileName(), what);
    }
};

FileSink::FileSink(QString path, QObject *disk)
    : _disk(std::make_shared<Disk>())
    , _diskContext(disk)
{
    _disk->file.setFileName(path);
    QMetaObject::invokeMethod(
        _diskContext,
        [disk = _disk] {
            if (!QDir().mkpath(QFileInfo(disk->file.fileName()).absolutePath()) || !disk->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                disk->fail(disk->file.errorString());
        },
        Qt::QueuedConnection);
}

FileSink::~FileSink()
{
    if (_settled)
        return;
    QMetaObject::invokeMethod(
        _diskContext,
        [disk = _disk] {
            disk->file.close();
            disk->file.remove();
        },
        Qt::QueuedConnection);
}

void FileSink::write(QByteArray chunk)
{
    _pending += chunk.size();
    const auto size = chunk.size();
    QPointer<FileSink> self(this);
    QMetaObject::invokeMethod(
        _diskContext,
        [disk = _disk, chunk = std::move(chunk), self, size] {
            if (!disk->failure && disk->file.write(chunk) != chunk.size())
                disk->fail(disk->file.errorString());
            const auto failure = disk->failure;
            // Back on the UI thread (the application object lives there); the sink may have gone.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, size, failure] {
                    if (!self)
                        return;
                    self->_pending -= size;
                    if (failure && !self->_failure)
                        self->_failure = failure;
                    if (self->onWritten)
                        self->onWritten();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

QCoro::Task<> onDiskThread(QObject *diskContext, std::function<std::optional<QString>()> step)
{
    auto done = std::make_shared<Completion<bool>>();
    QMetaObject::invokeMethod(
        diskContext,
        [done, step = std::move(step)] {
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
        },
        Qt::QueuedConnection);
    co_await *done;
}

QCoro::Task<> FileSink::_onDisk(std::function<void(Disk &)> step)
{
    std::function<std::optional<QString>()> onDisk = [disk = _disk, step = std::move(step)] {
        step(*disk);
        return disk->failure;
    };
    const auto context = _diskContext;
    co_await onDiskThread(context, std::move(onDisk));
}

QCoro::Task<> FileSink::finish()
{
    std::function<void(Disk &)> step = [](Disk &disk) {
        if (!disk.failure && !disk.file.flush())
            disk.fail(disk.file.errorString());
        // On the disk before anyone renames it into place: after a power cut a finished copy is
        // whole, never empty or short.
        if (!disk.failure) {
            try {
                durable::syncFile(disk.file);
            } catch (const NvException &e) {
                disk.failure = e.message();
            }
        }
        disk.file.close();
        if (!disk.failure && disk.file.error() != QFileDevice::NoError)
            disk.fail(disk.file.errorString());
    };
    co_await _onDisk(std::move(step));
    _settled = true;
}

QCoro::Task<> FileSink::discard()
{
    _settled = true;
    std::function<void(Disk &)> step = [](Disk &disk) {
        disk.file.close();
        disk.file.remove();
        disk.failure.reset();
    };
    co_await _onDisk(std::move(step));
}

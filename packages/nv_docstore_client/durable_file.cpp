#include "durable_file.h"

#include "docstore_exception.h"

#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace durable {

namespace {
[[noreturn]] void fail(const QString &what, const QString &path, const QString &reason)
{
    throw DocstoreException(QStringLiteral("%1 %2: %3").arg(what, path, reason));
}

#if !defined(Q_OS_WIN)
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
#endif
} // namespace

void writeAll(QFile &file, const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const auto n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            fail(QStringLiteral("cannot write"), file.fileName(), file.errorString());
        written += n;
    }
    if (!file.flush())
        fail(QStringLiteral("cannot write"), file.fileName(), file.errorString());
}

void syncFile(QFile &file)
{
#if defined(Q_OS_WIN)
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    if (!FlushFileBuffers(handle))
        fail(QStringLiteral("cannot sync"), file.fileName(), QStringLiteral("error %1").arg(GetLastError()));
#else
    if (::fsync(file.handle()) != 0)
        fail(QStringLiteral("cannot sync"), file.fileName(), systemError());
#endif
}

void syncDirectory(const QString &directory)
{
#if defined(Q_OS_WIN)
    // NTFS journals its metadata; MoveFileEx with MOVEFILE_WRITE_THROUGH has already flushed the rename.
    Q_UNUSED(directory);
#else
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("cannot open folder"), directory, systemError());
    const int result = ::fsync(fd);
    const auto reason = systemError();
    ::close(fd);
    if (result != 0)
        fail(QStringLiteral("cannot sync folder"), directory, reason);
#endif
}

void replaceFile(const QString &from, const QString &to)
{
#if defined(Q_OS_WIN)
    if (!MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()), reinterpret_cast<const wchar_t *>(to.utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        fail(QStringLiteral("cannot rename"), from, QStringLiteral("error %1").arg(GetLastError()));
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail(QStringLiteral("cannot rename"), from, systemError());
#endif
}

} // namespace durable

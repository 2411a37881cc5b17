/*
 * Wraps the operating-system calls that durable writing relies on: writing every byte, forcing a
 * file or a folder to disk, and replacing or removing a file. Each failure the system reports
 * becomes a DocstoreException that names the action, the path and the system's reason. On Windows,
 * replacing and removing go through retryWhileHeld, which repeats the call while another program
 * briefly holds the file. Elsewhere each POSIX call is made once.
 */
#include "durable_file.h"

#include "docstore_exception.h"

#include <QDir>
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

#if defined(Q_OS_WIN)
// Virus scanners, search indexers and synced Documents folders open a file for a moment without
// sharing it; replacing or deleting it meanwhile fails with a sharing violation or access denied.
// Such holds end within a second or two: try again a few times, waiting longer each time (2 s
// in all), before giving up.
constexpr int heldFileAttempts = 20;

template<typename Operation>
bool retryWhileHeld(Operation operation, DWORD &error)
{
    // After failed attempts 1 to 19 it waits 10, 20, … 190 ms, 1900 ms in all; a failure on
    // attempt 20 returns false without waiting. Any other error returns at once and leaves its
    // code in `error`.
    for (int attempt = 1;; ++attempt) {
        if (operation())
            return true;
        error = ::GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || attempt == heldFileAttempts)
            return false;
        ::Sleep(DWORD(10 * attempt));
    }
}

const wchar_t *nativePath(const QString &path)
{
    // QString stores UTF-16, which has the layout of Windows wchar_t. The pointer is valid only
    // while the QString lives, so callers keep the converted paths in locals.
    return reinterpret_cast<const wchar_t *>(path.utf16());
}
#else
QString systemError()
{
    // Reads errno, so it must be called straight after the failing call, before anything else can
    // change errno.
    return QString::fromLocal8Bit(std::strerror(errno));
}
#endif
} // namespace

void writeAll(QFile &file, const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        // QFile::write may take fewer bytes than asked, so the loop continues from the count
        // written. A result of 0 or less throws, so the loop cannot spin forever.
        const auto n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            fail(QStringLiteral("cannot write"), file.fileName(), file.errorString());
        written += n;
    }
    // flush only hands Qt's buffered bytes to the operating system; syncFile is what waits for the
    // disk.
    if (!file.flush())
        fail(QStringLiteral("cannot write"), file.fileName(), file.errorString());
}

void syncFile(QFile &file)
{
#if defined(Q_OS_WIN)
    // QFile::handle() is a C runtime descriptor; FlushFileBuffers needs the Windows HANDLE behind
    // it.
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
    // errno is captured before close(), which could overwrite it.
    const auto reason = systemError();
    ::close(fd);
    if (result != 0)
        fail(QStringLiteral("cannot sync folder"), directory, reason);
#endif
}

void replaceFile(const QString &from, const QString &to)
{
#if defined(Q_OS_WIN)
    const auto source = QDir::toNativeSeparators(from);
    const auto target = QDir::toNativeSeparators(to);
    DWORD error = 0;
    const auto moved = retryWhileHeld([&] {
        return ::MoveFileExW(nativePath(source), nativePath(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    }, error);
    if (!moved)
        fail(QStringLiteral("cannot rename"), from, QStringLiteral("error %1").arg(error));
#else
    // rename() replaces an existing target in one step.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail(QStringLiteral("cannot rename"), from, systemError());
#endif
}

void removeFile(const QString &path)
{
#if defined(Q_OS_WIN)
    const auto native = QDir::toNativeSeparators(path);
    DWORD error = 0;
    const auto removed = retryWhileHeld([&] {
        // A file already gone counts as removed, so removing twice does not fail.
        return ::DeleteFileW(nativePath(native)) != FALSE || ::GetLastError() == ERROR_FILE_NOT_FOUND;
    }, error);
    if (!removed)
        fail(QStringLiteral("cannot remove"), path, QStringLiteral("error %1").arg(error));
#else
    // ENOENT is ignored for the same reason: a missing file is not an error.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        fail(QStringLiteral("cannot remove"), path, systemError());
#endif
}

} // namespace durable

/*
 * Implements the keychain store: each public call waits for the shared session, then runs
 * QtKeychain jobs through run(), which awaits a job's finished signal with a timeout and turns
 * silence into SecureStorageError. On Windows a value is split across a counted head entry and
 * numbered parts; elsewhere one entry holds the whole UTF-8 value.
 */
#include "secure_storage_plugin.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <stdexcept>

namespace {

// A locked store may wait for a password prompt that nobody answers.
constexpr std::chrono::seconds jobTimeout{30};

#if defined(Q_OS_WIN)
// CRED_MAX_CREDENTIAL_BLOB_SIZE, less room for the count of parts before the first.
constexpr qsizetype partBytes = 2560 - 16;

QString entryName(const QString &service, const QString &key)
{
    return service + QLatin1Char('/') + key;
}

QString partName(const QString &entry, int part)
{
    return entry + QLatin1Char('#') + QString::number(part);
}
#endif

// Runs a keychain job to its end. Jobs delete themselves after finishing unless told otherwise.
QCoro::Task<> run(QKeychain::Job &job, const QString &key)
{
    // The job lives on the caller's frame and is destroyed there; auto-deletion after finishing
    // would delete it a second time.
    job.setAutoDelete(false);
    job.start();
    // With a timeout, qCoro yields an empty optional when finished() does not come within
    // jobTimeout; the error then names only the key.
    const auto finished = co_await qCoro(&job, &QKeychain::Job::finished, jobTimeout);
    if (!finished)
        throw SecureStorageError(QStringLiteral("secure storage did not answer for \"%1\"").arg(key).toStdString());
}

// The text joins the operation, the key and QtKeychain's message; the secret is never passed in,
// so it cannot appear.
SecureStorageError failure(const char *operation, const QString &key, const QKeychain::Job &job)
{
    return SecureStorageError(QStringLiteral("secure storage %1 of \"%2\" failed: %3")
                                  .arg(QString::fromLatin1(operation), key, job.errorString())
                                  .toStdString());
}

} // namespace

KeychainSecureStoragePlugin::KeychainSecureStoragePlugin(QString service, std::shared_ptr<SecretServiceSession> session)
    : _service(std::move(service))
    , _session(std::move(session))
{
}

QCoro::Task<> KeychainSecureStoragePlugin::sessionReady()
{
    // Without a session jobs start at once; with one, waiting ends with the opening or after
    // jobTimeout.
    if (_session)
        co_await _session->ready(jobTimeout);
}

QCoro::Task<std::optional<QByteArray>> KeychainSecureStoragePlugin::readEntry(QString name)
{
    QKeychain::ReadPasswordJob job(_service);
    job.setKey(name);
    co_await run(job, name);
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        throw failure("read", name, job);
    co_return job.binaryData();
}

QCoro::Task<> KeychainSecureStoragePlugin::writeEntry(QString name, QByteArray bytes)
{
    QKeychain::WritePasswordJob job(_service);
    job.setKey(name);
#if defined(Q_OS_WIN)
    job.setBinaryData(bytes); // a part may end inside a character
#else
    job.setTextData(QString::fromUtf8(bytes));
#endif
    co_await run(job, name);
    if (job.error() != QKeychain::NoError)
        throw failure("write", name, job);
}

QCoro::Task<bool> KeychainSecureStoragePlugin::removeEntry(QString name)
{
    QKeychain::DeletePasswordJob job(_service);
    job.setKey(name);
    co_await run(job, name);
    // An absent entry yields false instead of throwing; removeParts uses this to find where the
    // numbered parts end.
    if (job.error() == QKeychain::EntryNotFound)
        co_return false;
    if (job.error() != QKeychain::NoError)
        throw failure("delete", name, job);
    co_return true;
}

#if defined(Q_OS_WIN)
QCoro::Task<> KeychainSecureStoragePlugin::removeParts(QString entry, int from)
{
    // The first missing number ends the loop: from 3, with parts 3 and 4 stored, it deletes both
    // and stops at 5.
    for (int part = from;; ++part) {
        const auto name = partName(entry, part);
        if (!co_await removeEntry(name))
            break;
    }
}
#endif

QCoro::Task<std::optional<QString>> KeychainSecureStoragePlugin::read(QString key)
{
    co_await sessionReady();
#if defined(Q_OS_WIN)
    const auto entry = entryName(_service, key);
    const auto first = co_await readEntry(entry);
    if (!first)
        co_return std::nullopt;
    const auto colon = first->indexOf(':');
    bool counted = false;
    // No colon (-1) or a colon at index 0 leaves counted false and the entry is refused; "2:abc"
    // gives 2 parts after the first bytes "abc".
    const int parts = colon > 0 ? first->left(colon).toInt(&counted) : 0;
    if (!counted || parts < 0)
        throw SecureStorageError(QStringLiteral("secure storage entry \"%1\" is not in this program's form").arg(key).toStdString());
    auto bytes = first->mid(colon + 1);
    for (int part = 1; part <= parts; ++part) {
        const auto name = partName(entry, part);
        const auto more = co_await readEntry(name);
        // A missing part means the value is incomplete, so the read fails instead of returning a
        // cut secret.
        if (!more)
            throw SecureStorageError(QStringLiteral("secure storage entry \"%1\" lacks a part").arg(key).toStdString());
        bytes += *more;
    }
    co_return QString::fromUtf8(bytes);
#else
    const auto bytes = co_await readEntry(key);
    if (!bytes)
        co_return std::nullopt;
    co_return QString::fromUtf8(*bytes);
#endif
}

QCoro::Task<> KeychainSecureStoragePlugin::write(QString key, QString value)
{
    co_await sessionReady();
#if defined(Q_OS_WIN)
    const auto entry = entryName(_service, key);
    const auto bytes = value.toUtf8();
    // Parts beyond the head, which holds the first partBytes (2544) bytes: 2544 bytes give
    // (2543)/2544 = 0 parts, 2545 give 1, an empty value 0.
    const auto parts = int(bytes.isEmpty() ? 0 : (bytes.size() - 1) / partBytes);
    // The parts first, the entry that counts them last: a reader never meets a count whose parts
    // are missing. Parts of a longer earlier value go afterwards.
    for (int part = 1; part <= parts; ++part) {
        const auto name = partName(entry, part);
        const auto slice = bytes.mid(part * partBytes, partBytes);
        co_await writeEntry(name, slice);
    }
    // 3000 bytes give "1:" and bytes 0 to 2543 here, with part 1 holding bytes 2544 to 2999.
    const auto counted = QByteArray::number(parts) + ':' + bytes.left(partBytes);
    co_await writeEntry(entry, counted);
    co_await removeParts(entry, parts + 1);
#else
    const auto bytes = value.toUtf8();
    co_await writeEntry(key, bytes);
#endif
}

QCoro::Task<> KeychainSecureStoragePlugin::remove(QString key)
{
    co_await sessionReady();
#if defined(Q_OS_WIN)
    const auto entry = entryName(_service, key);
    // Head first: once it is gone a read finds nothing, even if removing a part fails partway.
    co_await removeEntry(entry);
    co_await removeParts(entry, 1);
#else
    co_await removeEntry(key);
#endif
}

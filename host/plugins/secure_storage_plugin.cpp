#include "secure_storage_plugin.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <stdexcept>

namespace {

// A locked store may wait for a password prompt that nobody answers.
constexpr std::chrono::seconds jobTimeout{30};

// Runs a keychain job to its end. Jobs delete themselves after finishing unless told otherwise.
QCoro::Task<> run(QKeychain::Job &job, const QString &key)
{
    job.setAutoDelete(false);
    job.start();
    const auto finished = co_await qCoro(&job, &QKeychain::Job::finished, jobTimeout);
    if (!finished)
        throw SecureStorageError(QStringLiteral("secure storage did not answer for \"%1\"").arg(key).toStdString());
}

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
    if (_session)
        co_await _session->ready(jobTimeout);
}

QCoro::Task<std::optional<QString>> KeychainSecureStoragePlugin::read(QString key)
{
    co_await sessionReady();
    QKeychain::ReadPasswordJob job(_service);
    job.setKey(key);
    co_await run(job, key);
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        throw failure("read", key, job);
    co_return job.textData();
}

QCoro::Task<> KeychainSecureStoragePlugin::write(QString key, QString value)
{
    co_await sessionReady();
    QKeychain::WritePasswordJob job(_service);
    job.setKey(key);
    job.setTextData(value);
    co_await run(job, key);
    if (job.error() != QKeychain::NoError)
        throw failure("write", key, job);
}

QCoro::Task<> KeychainSecureStoragePlugin::remove(QString key)
{
    co_await sessionReady();
    QKeychain::DeletePasswordJob job(_service);
    job.setKey(key);
    co_await run(job, key);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw failure("delete", key, job);
}

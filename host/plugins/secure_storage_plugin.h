#pragma once

#include "plugin_api/host_plugins.h"
#include "secret_service_session.h"

#include <memory>

// Secrets in the operating system's store through QtKeychain: the Secret Service on Linux,
// the Credential Manager on Windows. Entries live under the service name given. Given a session
// opening under way, every job waits for it to end first.
//
// The Credential Manager knows no services and holds at most 2,560 bytes in an entry (a signed-in
// user's tokens are longer): there an entry is named "<service>/<key>" and holds the count of
// further parts, a colon and the value's first bytes; the parts are "<service>/<key>#1" and on.
class KeychainSecureStoragePlugin : public SecureStoragePlugin {
public:
    explicit KeychainSecureStoragePlugin(QString service, std::shared_ptr<SecretServiceSession> session = {});

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QCoro::Task<> sessionReady();
    QCoro::Task<std::optional<QByteArray>> readEntry(QString name);
    QCoro::Task<> writeEntry(QString name, QByteArray bytes);
    // False when there was no such entry.
    QCoro::Task<bool> removeEntry(QString name);
#if defined(Q_OS_WIN)
    // Removes the parts numbered `from` and on.
    QCoro::Task<> removeParts(QString entry, int from);
#endif

    QString _service;
    std::shared_ptr<SecretServiceSession> _session;
};

// A failure of the secure store; its text never holds the secret.
class SecureStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

#pragma once

#include "plugin_api/host_plugins.h"
#include "secret_service_session.h"

#include <memory>

// Secrets in the operating system's store through QtKeychain: the Secret Service on Linux,
// the Credential Manager on Windows. Entries live under the service name given. Given a session
// opening under way, every job waits for it to end first.
class KeychainSecureStoragePlugin : public SecureStoragePlugin {
public:
    explicit KeychainSecureStoragePlugin(QString service, std::shared_ptr<SecretServiceSession> session = {});

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QCoro::Task<> sessionReady();

    QString _service;
    std::shared_ptr<SecretServiceSession> _session;
};

// A failure of the secure store; its text never holds the secret.
class SecureStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

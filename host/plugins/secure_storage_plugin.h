#pragma once

#include "plugin_api/host_plugins.h"

// Secrets in the operating system's store through QtKeychain: the Secret Service on Linux,
// the Credential Manager on Windows. Entries live under the service name given.
class KeychainSecureStoragePlugin : public SecureStoragePlugin {
public:
    explicit KeychainSecureStoragePlugin(QString service);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString _service;
};

// A failure of the secure store; its text never holds the secret.
class SecureStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

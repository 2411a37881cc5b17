#pragma once

// A self-signed certificate for 127.0.0.1, made with openssl, and the server configuration that
// presents it: a TLS server on loopback for the tests.

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>

struct LoopbackCertificate {
    QSslCertificate certificate;
    QSslConfiguration server;

    // False when openssl failed.
    bool make()
    {
        // The folder and both PEM files vanish when make() returns, which is after they have been
        // read.
        QTemporaryDir keys;
        const auto key = keys.filePath(QStringLiteral("key.pem"));
        const auto pem = keys.filePath(QStringLiteral("certificate.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                                                  QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                                  QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                                                  QStringLiteral("-keyout"), key, QStringLiteral("-out"), pem});
        // A program that fails to start also fails waitForFinished, so it returns false as well.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return false;
        QFile keyFile(key);
        QFile certificateFile(pem);
        if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly))
            return false;
        certificate = QSslCertificate(&certificateFile, QSsl::Pem);
        // Starting from the default configuration keeps Qt's default protocols and ciphers.
        server = QSslConfiguration::defaultConfiguration();
        server.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
        server.setLocalCertificate(certificate);
        return true;
    }
};

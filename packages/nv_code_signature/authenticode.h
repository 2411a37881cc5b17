#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// Checks the Authenticode signature of a Windows program as WinVerifyTrust would, with OpenSSL,
// against one pinned publisher certificate instead of the system's trusted roots:
// - the certificate table holds PKCS#7 SignedData over an SpcIndirectDataContent whose digest
//   equals the program's image hash (the file without its checksum, its certificate-table entry
//   and the table itself), and its one signer's signature over that content is valid;
// - the signer's certificate is for code signing, and its chain, built from the certificates the
//   signature carries, is valid at `at` and reaches the certificate whose SHA-256 fingerprint is
//   `publisherSha256` (which may be the signer's own).
namespace Authenticode {

// Empty when the program passes; otherwise the reason, for the operator.
QString check(QByteArrayView program, const QString &publisherSha256, const QDateTime &at = QDateTime::currentDateTimeUtc());

// The fingerprint as bytes: hexadecimal, case, colons and spaces ignored; empty unless 32 bytes.
QByteArray fingerprintBytes(const QString &hex);

} // namespace Authenticode

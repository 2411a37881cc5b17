#pragma once

#include <QByteArray>
#include <QString>

// Proof Key for Code Exchange, method S256: a verifier of 32 random bytes from the system's secure
// source, base64url without padding (43 characters), and its challenge, the SHA-256 digest of the
// verifier's ASCII bytes, encoded the same way.
struct PkcePair {
    QByteArray verifier;
    QByteArray challenge;

    static PkcePair generate();
    static QByteArray challengeOf(const QByteArray &verifier);
};

// An unguessable state for one sign-in attempt: 256 bits from the secure source, URL-safe.
QString newAuthState();

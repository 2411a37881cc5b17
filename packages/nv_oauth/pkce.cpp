/*
 * Produces PKCE verifiers, their S256 challenges, and sign-in states from the system's random
 * source.
 */
#include "pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace {

constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray secureRandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // fillRange writes whole 32-bit words, so the 32 bytes asked for here are filled as eight
    // words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

} // namespace

PkcePair PkcePair::generate()
{
    const auto verifier = secureRandomBytes(32).toBase64(base64url);
    return {verifier, challengeOf(verifier)};
}

QByteArray PkcePair::challengeOf(const QByteArray &verifier)
{
    // The digest is taken over the verifier's encoded text, not over the raw random bytes, and is
    // encoded unpadded like the verifier.
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(base64url);
}

QString newAuthState()
{
    return QString::fromLatin1(secureRandomBytes(32).toBase64(base64url));
}

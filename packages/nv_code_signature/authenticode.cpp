/*
 * Parses the PE layout with PeImage, decodes the PKCS#7 blob from its certificate table and runs
 * the checks in a fixed order, returning the first failure's text. The order is: pin, image,
 * signature type, one signer, signer signature, digest strength, image hash, code-signing usage,
 * pinned certificate among those carried, then the chain at the given time. OpenSSL objects are
 * held by unique_ptrs with their matching free functions, so every early return releases them.
 */
#include "authenticode.h"

#include "pe_image.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace Authenticode {

namespace {

// Lets unique_ptr call the OpenSSL free function that matches each type.
template<typename T, void (*Free)(T *)>
struct Deleter {
    void operator()(T *p) const { Free(p); }
};
using Pkcs7 = std::unique_ptr<PKCS7, Deleter<PKCS7, PKCS7_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using DigestInfo = std::unique_ptr<X509_SIG, Deleter<X509_SIG, X509_SIG_free>>;
using Store = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreContext = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Object = std::unique_ptr<ASN1_OBJECT, Deleter<ASN1_OBJECT, ASN1_OBJECT_free>>;

struct StackOfX509Free {
    void operator()(STACK_OF(X509) *stack) const { sk_X509_free(stack); } // the certificates belong to the signature
};

constexpr char spcIndirectDataOid[] = "1.3.6.1.4.1.311.2.1.4";

// Gives empty when OpenSSL fails, which never equals a valid 32-byte pin.
QByteArray sha256Of(X509 *certificate)
{
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (X509_digest(certificate, EVP_sha256(), reinterpret_cast<unsigned char *>(digest.data()), &length) != 1)
        return {};
    digest.truncate(length);
    return digest;
}

// The SpcIndirectDataContent's inner bytes (what the signer signed) and the image digest it names.
struct IndirectData {
    // Points into the signature's own buffer, so it is valid only while the PKCS7 object lives.
    QByteArrayView signedContent;
    const EVP_MD *digestAlgorithm = nullptr;
    QByteArray digest;
};

std::optional<IndirectData> indirectData(PKCS7 *signature)
{
    auto *contents = signature->d.sign->contents;
    const Object expected(OBJ_txt2obj(spcIndirectDataOid, 1));
    // Rejects content whose type is not the indirect-data OID or whose value is not an ASN.1
    // SEQUENCE.
    if (!contents || !contents->type || OBJ_cmp(contents->type, expected.get()) != 0 || !contents->d.other
        || contents->d.other->type != V_ASN1_SEQUENCE)
        return std::nullopt;
    const auto *sequence = contents->d.other->value.sequence;
    const unsigned char *at = sequence->data;
    long length = 0;
    int tag = 0;
    int objectClass = 0;
    // Reads the outer SEQUENCE header; bit 0x80 of the result flags a parse error. Afterwards `at`
    // points at the inner bytes and `length` is their size, the part the signer's digest covers.
    if (ASN1_get_object(&at, &length, &tag, &objectClass, sequence->length) & 0x80)
        return std::nullopt;
    IndirectData data;
    data.signedContent = QByteArrayView(reinterpret_cast<const char *>(at), length);
    const unsigned char *end = at + length;
    // SpcAttributeTypeAndOptionalValue, then the DigestInfo.
    long skipped = 0;
    // Reads the first element's header, then steps over its body by `skipped`, landing on the
    // DigestInfo.
    if (ASN1_get_object(&at, &skipped, &tag, &objectClass, end - at) & 0x80)
        return std::nullopt;
    at += skipped;
    if (at >= end)
        return std::nullopt;
    const DigestInfo info(d2i_X509_SIG(nullptr, &at, end - at));
    if (!info)
        return std::nullopt;
    const X509_ALGOR *algorithm = nullptr;
    const ASN1_OCTET_STRING *digest = nullptr;
    X509_SIG_get0(info.get(), &algorithm, &digest);
    const ASN1_OBJECT *algorithmObject = nullptr;
    X509_ALGOR_get0(&algorithmObject, nullptr, nullptr, algorithm);
    // An unknown algorithm gives nullptr, which isStrongDigest rejects later.
    data.digestAlgorithm = EVP_get_digestbyobj(algorithmObject);
    data.digest = QByteArray(reinterpret_cast<const char *>(ASN1_STRING_get0_data(digest)), ASN1_STRING_length(digest));
    return data;
}

QByteArray imageHash(QByteArrayView program, const PeImage &image, const EVP_MD *algorithm)
{
    // Hashes the three ranges in file order. A failed init gives an empty digest, which never
    // matches.
    const DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), algorithm, nullptr) != 1)
        return {};
    for (const auto &range : image.hashedRanges(program))
        EVP_DigestUpdate(context.get(), range.data(), static_cast<size_t>(range.size()));
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char *>(digest.data()), &length);
    digest.truncate(length);
    return digest;
}

bool isStrongDigest(const EVP_MD *algorithm)
{
    const auto type = algorithm ? EVP_MD_get_type(algorithm) : NID_undef;
    // Only SHA-256, SHA-384 and SHA-512 pass; SHA-1 or a null algorithm fails.
    return type == NID_sha256 || type == NID_sha384 || type == NID_sha512;
}

} // namespace

QByteArray fingerprintBytes(const QString &hex)
{
    auto digits = hex.toLatin1();
    // Strips separators, decodes, then re-encodes to compare. "AB:cd…" passes, while a stray
    // non-hex character, which fromHex skips, makes the round trip differ and gives empty.
    digits.replace(':', QByteArray()).replace(' ', QByteArray());
    const auto bytes = QByteArray::fromHex(digits);
    return bytes.size() == 32 && bytes.toHex() == digits.toLower() ? bytes : QByteArray();
}

QString check(QByteArrayView program, const QString &publisherSha256, const QDateTime &at)
{
    const auto pinned = fingerprintBytes(publisherSha256);
    // Checked first, so an unset or malformed pin fails before any parsing.
    if (pinned.isEmpty())
        return QStringLiteral("no publisher certificate is set");
    QString failure;
    const auto image = PeImage::parse(program, &failure);
    // PeImage::parse reports through `failure`, not through its return value.
    if (!failure.isEmpty())
        return failure;
    const auto der = image.signedData(program);
    if (!der)
        return QStringLiteral("the program is not signed");

    const auto *bytes = reinterpret_cast<const unsigned char *>(der->data());
    const Pkcs7 signature(d2i_PKCS7(nullptr, &bytes, der->size()));
    if (!signature || !PKCS7_type_is_signed(signature.get()))
        return QStringLiteral("the signature cannot be read");
    const auto data = indirectData(signature.get());
    if (!data)
        return QStringLiteral("the signature is not a code signature");
    if (sk_PKCS7_SIGNER_INFO_num(PKCS7_get_signer_info(signature.get())) != 1)
        return QStringLiteral("the signature must have exactly one signer");

    // The signer's signature over the content (and the content's digest in its attributes); the
    // chain is checked below against the pinned certificate, not the system's roots.
    const Bio content(BIO_new_mem_buf(data->signedContent.data(), static_cast<int>(data->signedContent.size())));
    // PKCS7_BINARY keeps the content bytes unchanged, so the digest in the signed attributes is
    // compared over exactly what was signed.
    if (PKCS7_verify(signature.get(), nullptr, nullptr, content.get(), nullptr, PKCS7_NOVERIFY | PKCS7_BINARY) != 1)
        return QStringLiteral("the signature is not valid");

    if (!isStrongDigest(data->digestAlgorithm))
        return QStringLiteral("the signature uses a weak or unknown digest");
    // Compared only after the signer's signature is verified, so the digest being trusted is one
    // the signer vouched for.
    if (imageHash(program, image, data->digestAlgorithm) != data->digest)
        return QStringLiteral("the program was changed after it was signed");

    const std::unique_ptr<STACK_OF(X509), StackOfX509Free> signers(PKCS7_get0_signers(signature.get(), nullptr, 0));
    // Exactly one certificate must match the signer.
    X509 *signer = signers && sk_X509_num(signers.get()) == 1 ? sk_X509_value(signers.get(), 0) : nullptr;
    if (!signer)
        return QStringLiteral("the signer's certificate is missing");
    // Requires an extended key usage extension that includes code signing; a certificate with no
    // such extension also fails.
    if (!(X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) || !(X509_get_extended_key_usage(signer) & XKU_CODE_SIGN))
        return QStringLiteral("the signer's certificate is not for code signing");

    auto *carried = signature->d.sign->cert;
    X509 *publisher = nullptr;
    // Searches only the certificates the signature carries, so the pin may be an intermediate, the
    // root or the signer itself.
    for (int i = 0; carried && i < sk_X509_num(carried); ++i)
        if (sha256Of(sk_X509_value(carried, i)) == pinned)
            publisher = sk_X509_value(carried, i);
    if (!publisher)
        return QStringLiteral("the program is not signed by the publisher");

    const Store store(X509_STORE_new());
    const StoreContext context(X509_STORE_CTX_new());
    // The store holds only the publisher; the carried certificates are offered as untrusted
    // intermediates to build the path from the signer.
    if (!store || !context || X509_STORE_add_cert(store.get(), publisher) != 1
        || X509_STORE_CTX_init(context.get(), store.get(), signer, carried) != 1)
        return QStringLiteral("the certificate chain cannot be checked");
    // The pinned certificate is the one trusted anchor, whether a root or not.
    X509_STORE_CTX_set_flags(context.get(), X509_V_FLAG_PARTIAL_CHAIN);
    // Checks validity at `at` rather than the clock, so a caller can test a fixed moment.
    X509_STORE_CTX_set_time(context.get(), 0, static_cast<time_t>(at.toSecsSinceEpoch()));
    if (X509_verify_cert(context.get()) != 1)
        return QStringLiteral("the publisher's certificate chain is not valid: ")
            + QString::fromLatin1(X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get())));
    // An empty text means every check passed.
    return {};
}

} // namespace Authenticode

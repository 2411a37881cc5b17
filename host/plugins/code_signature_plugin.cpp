#include "code_signature_plugin.h"

#if defined(Q_OS_WIN)

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>

#include <qt_windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace {

QByteArray pinnedBytes(const QString &hex)
{
    auto digits = hex.toLatin1();
    digits.replace(':', QByteArray()).replace(' ', QByteArray());
    const auto bytes = QByteArray::fromHex(digits);
    return bytes.size() == 32 ? bytes : QByteArray();
}

// Why the signer's chain does not make the program the publisher's, or nothing: a certificate of
// the chain has the pinned SHA-256 fingerprint, and every one is valid now. The time is checked
// here too, as the Linux check does, whatever a timestamp or WinVerifyTrust's policy (Wine's
// accepts an expired one) would allow.
QString publisherFailure(HANDLE stateData, const QByteArray &pinned)
{
    auto *provider = ::WTHelperProvDataFromStateData(stateData);
    auto *signer = provider ? ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    if (!signer)
        return QStringLiteral("the program is not signed by the publisher");
    bool holds = false;
    for (DWORD i = 0; i < signer->csCertChain; ++i) {
        const auto *context = signer->pasCertChain[i].pCert;
        const auto validity = ::CertVerifyTimeValidity(nullptr, context->pCertInfo);
        if (validity > 0)
            return QStringLiteral("the publisher's certificate chain is not valid: certificate has expired");
        if (validity < 0)
            return QStringLiteral("the publisher's certificate chain is not valid: certificate is not yet valid");
        const QByteArray encoded(reinterpret_cast<const char *>(context->pbCertEncoded), static_cast<qsizetype>(context->cbCertEncoded));
        holds = holds || QCryptographicHash::hash(encoded, QCryptographicHash::Sha256) == pinned;
    }
    return holds ? QString() : QStringLiteral("the program is not signed by the publisher");
}

} // namespace

CheckedFile WinVerifyTrustCodeSignaturePlugin::checkPublisher(const QString &path, const QString &publisherSha256)
{
    const auto pinned = pinnedBytes(publisherSha256);
    if (pinned.isEmpty())
        return {QStringLiteral("no publisher certificate is set"), {}, {}};
    const auto native = QDir::toNativeSeparators(path).toStdWString();
    // Readers only, until the installer has been started.
    HANDLE file = ::CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {QStringLiteral("cannot open the installer"), {}, {}};
    std::shared_ptr<void> hold(file, [](void *handle) { ::CloseHandle(handle); });

    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = native.c_str();
    fileInfo.hFile = file;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    // Revocation is not checked, and nothing is fetched from the network during the check: an
    // online revocation check waits on unreachable CRL and OCSP servers for minutes in a hall
    // without internet. The pin is what trusts the publisher: a compromised key is withdrawn by
    // changing installerPublisherSha256. The Linux check does the same.
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    const LONG status = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    const auto failure = status == ERROR_SUCCESS ? publisherFailure(data.hWVTStateData, pinned) : QString();
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    if (status == TRUST_E_NOSIGNATURE)
        return {QStringLiteral("the program is not signed"), {}, {}};
    if (status != ERROR_SUCCESS)
        return {QStringLiteral("the signature is not valid (0x%1)").arg(static_cast<quint32>(status), 8, 16, QLatin1Char('0')), {}, {}};
    if (!failure.isEmpty())
        return {failure, {}, {}};
    return {{}, path, hold};
}

#endif

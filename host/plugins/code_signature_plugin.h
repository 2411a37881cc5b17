#pragma once

#include "plugin_api/host_plugins.h"

#if defined(Q_OS_WIN)
// Windows: WinVerifyTrust checks the signature and its chain to a trusted root of the system, then
// the chain must hold the pinned publisher certificate (so on Windows the publisher must also chain
// to a trusted root). No revocation check, nothing fetched from the network. The file is opened
// without write or delete sharing before the check and stays so until the checked file has been
// started. It blocks: callers run it off the interface thread.
class WinVerifyTrustCodeSignaturePlugin : public CodeSignaturePlugin {
public:
    CheckedFile checkPublisher(const QString &path, const QString &publisherSha256) override;
};
using HostCodeSignaturePlugin = WinVerifyTrustCodeSignaturePlugin;
#else
#include "nv_code_signature/private_copy_code_signature.h"
using HostCodeSignaturePlugin = PrivateCopyCodeSignature;
#endif

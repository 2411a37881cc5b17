#pragma once

#include "plugin_api/host_plugins.h"

// The code-signature check of systems without WinVerifyTrust. A file in a folder others can write
// may be replaced between a check and its start, so the check is made on a private copy (a new
// folder only this user may enter, the copy read-only) and the copy is what is then started.
// Copies of earlier checks beside it are removed first.
class PrivateCopyCodeSignature : public CodeSignaturePlugin {
public:
    CheckedFile checkPublisher(const QString &path, const QString &publisherSha256) override;
};

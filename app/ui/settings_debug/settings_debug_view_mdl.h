#pragma once

#include "base_and_locator/base_view_mdl.h"

#include <QString>

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <functional>
#include <memory>
#include <optional>

class AppConfigService;
class CodeSignaturePlugin;
class DownloadFileHelper;

// The debug page: downloads the program's installer and starts it once its signature is the
// publisher's.
//
// The address is the setting "installerUrl" (https, or http to this computer only). The installer
// is fetched into a partial copy beside its place and renamed into place only after a 200 whose
// length equals the announced one; any other outcome leaves no file. Its signature must chain to
// the certificate pinned by "installerPublisherSha256"; what is started is what was checked
// (CodeSignaturePlugin), with the system's default action and no shell. Once the installer has
// started, the program ends (`endProgram`), so that the installer can replace its files. One
// download runs at a time in the whole program. The progress text tells how far it got, or why it
// stopped.
class SettingsDebugViewMdl : public BaseViewMdl {
    Q_OBJECT

public:
    static inline const QString installerName = QStringLiteral("stavo_install.exe");

    struct Services {
        std::shared_ptr<AppConfigService> config;
        std::shared_ptr<DownloadFileHelper> downloads;
        std::shared_ptr<CodeSignaturePlugin> codeSignature;
        std::function<QString()> installFolder; // where the installer is saved
        std::function<void()> endProgram;       // after the installer started
    };

    explicit SettingsDebugViewMdl(Services services);

    const QString &progressText() const { return _progressText; }
    // True while an installer download runs anywhere in the program; every debug page's model
    // notifies when that changes.
    static bool isDownloading();

    // The button: starts updater() unless a download runs already.
    void onDownloadPressed();
    // Downloads the installer, then starts it if it passes the check.
    QCoro::Task<> updater();
    // The saved installer's path, or none (the progress text says why).
    QCoro::Task<std::optional<QString>> downloadUpdatePackage();
    // Checks the installer's signature and starts it; a file that fails is removed.
    QCoro::Task<> triggerPackage(std::optional<QString> path);
    // "received/total percentage%" while the total is known, else the bytes received.
    void onReceiveProgress(qint64 received, qint64 total);

private:
    void _stopWith(const QString &reason);

    Services _services;
    QString _progressText;
};

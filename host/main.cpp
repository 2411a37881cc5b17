#include "cursor_blink_timeout.h"
#include "first_frame_probe.h"
#include "host_window.h"
#include "module_loader.h"
#include "parent_console.h"
#include "plugin_api/documents_folder.h"
#include "plugins/browser_plugin.h"
#include "plugins/code_signature_plugin.h"
#include "plugins/connectivity_plugin.h"
#include "plugins/hot_key_plugin.h"
#include "plugins/permission_plugin.h"
#include "plugins/secret_service_session.h"
#include "plugins/secure_storage_plugin.h"
#include "plugins/window_front_plugin.h"
#include "plugins/window_info_plugin.h"
#include "single_instance.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

QString currentUser()
{
    const auto user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("USERNAME") : user;
}

// Standard error reaches developers only (a Windows GUI program has none): the operator is told
// in a message box, unless no display is available.
void reportFailure(const QString &reason)
{
    std::fprintf(stderr, "stavo: %s\n", qPrintable(reason));
    std::fflush(stderr);
    const auto platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal"))
        return;
    QMessageBox::critical(nullptr, QStringLiteral("Stavo"), reason);
}

} // namespace

int main(int argc, char *argv[])
{
    attachParentConsole(); // before anything is written
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stavo"));
    QApplication::setApplicationVersion(QStringLiteral(STAVO_VERSION));
    // First, so that its key exchange runs beside everything below.
    auto secretSession = std::make_shared<SecretServiceSession>();
    // Every window of the program, message boxes included, shows its icon. Title bars and task
    // switchers use at most 64 pixels; the larger pictures (decoded here, before the first frame)
    // are for the installer and the desktop entry.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64})
        icon.addFile(QStringLiteral(":/icons/stavo_%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);

    SingleInstance instance(SingleInstance::keyFor(currentUser(), documentsFolder()));
    switch (instance.claim()) {
    case SingleInstance::Claim::claimed:
        break;
    case SingleInstance::Claim::alreadyRunning:
        return 1; // the running instance shows itself
    case SingleInstance::Claim::cannotLock:
        reportFailure(QStringLiteral("cannot take the single-instance lock: ") + instance.errorString());
        return 1;
    }

    ModuleLoader loader(ModuleLoader::defaultPath());
    const auto entry = loader.load();
    if (!entry) {
        reportFailure(loader.errorString());
        return 1;
    }

    // The window appears with its content: shown empty first, it would be painted twice and, once
    // the module sets its minimum size, laid out and given a new back buffer again. A module that
    // takes long still gets an (empty) window on screen after a moment.
    HostWindow window;
    QTimer showEmptyWindow;
    showEmptyWindow.setSingleShot(true);
    QObject::connect(&showEmptyWindow, &QTimer::timeout, &window, &QWidget::show);
    showEmptyWindow.start(std::chrono::milliseconds(500));
    CursorBlinkTimeout blinkTimeout;

    ModuleStart start;
    start.arguments = QApplication::arguments().mid(1);
    start.plugins.connectivity = std::make_shared<QtConnectivityPlugin>();
    start.plugins.secureStorage = std::make_shared<KeychainSecureStoragePlugin>(QStringLiteral("Stavo"), secretSession);
    start.plugins.hotKeys = std::make_shared<ShortcutHotKeyPlugin>(&window);
    start.plugins.permissions = std::make_shared<DesktopPermissionPlugin>();
    start.plugins.browser = std::make_shared<DesktopBrowserPlugin>();
    start.plugins.windowInfo = std::make_shared<MainWindowInfoPlugin>(&window);
    start.plugins.windowFront = std::make_shared<MainWindowFrontPlugin>(&window);
    start.plugins.codeSignature = std::make_shared<HostCodeSignaturePlugin>();
    FirstFrameProbe firstFrame;
    start.showRoot = [&window, &firstFrame, &showEmptyWindow](QWidget *root) {
        showEmptyWindow.stop();
        window.setContent(root);
        window.show();
        if (FirstFrameProbe::requested())
            firstFrame.watch(root);
    };
    start.fail = [](const QString &reason) {
        reportFailure(reason);
        // Queued: the module may fail before the event loop runs, when exit() would be ignored.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(1); });
    };

    QObject::connect(&instance, &SingleInstance::showRequested, &window,
                     [front = start.plugins.windowFront] { front->bringToFront(); });

    entry(&start);
    return QApplication::exec();
}

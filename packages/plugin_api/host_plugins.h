#pragma once

#include <QCoro/QCoroTask>
#include <QKeySequence>
#include <QRect>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The platform services the host offers the application module. The module sees only these
// interfaces: the host hands it real implementations, tests hand it fakes.

class ConnectivityPlugin {
public:
    virtual ~ConnectivityPlugin() = default;
    // false only when the platform knows there is no network; no backend or "unknown" is connected.
    virtual bool isConnected() const = 0;
};

class SecureStoragePlugin {
public:
    virtual ~SecureStoragePlugin() = default;
    // No value stored under `key` gives an empty optional; a store that cannot be reached throws.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

class HotKeyPlugin {
public:
    virtual ~HotKeyPlugin() = default;
    // Active while the application has the keyboard focus; `id` names it for unregistering.
    virtual void registerHotKey(QString id, QKeySequence keys, std::function<void()> action) = 0;
    virtual void unregisterHotKey(const QString &id) = 0;
    virtual QCoro::Task<> unregisterAll() = 0;
    virtual int registeredCount() const = 0;
};

enum class Permission { storage };
enum class PermissionStatus { granted, denied, permanentlyDenied };

class PermissionPlugin {
public:
    virtual ~PermissionPlugin() = default;
    virtual QCoro::Task<PermissionStatus> request(Permission permission) = 0;
    virtual QCoro::Task<PermissionStatus> status(Permission permission) = 0;
};

class BrowserPlugin {
public:
    virtual ~BrowserPlugin() = default;
    // Opens the address in the system's default browser; false when nothing could open it.
    virtual bool openUrl(const QUrl &url) = 0;
    // Opens a local file with its default application, without a shell; false when nothing
    // could open it.
    virtual bool openFile(const QString &path) { return openUrl(QUrl::fromLocalFile(path)); }
};

struct WindowInfo {
    QRect frame;                      // in logical pixels
    double scaleFactor = 1.0;         // physical pixels per logical pixel
    std::optional<QRect> screenFrame; // the screen the window is on, if any
};

class WindowInfoPlugin {
public:
    virtual ~WindowInfoPlugin() = default;
    virtual WindowInfo windowInfo() const = 0;
    virtual void setMinimumSize(QSize logicalSize) = 0;
};

class WindowFrontPlugin {
public:
    virtual ~WindowFrontPlugin() = default;
    // Shows the window in its normal state (restoring it when minimised) and activates it.
    virtual void bringToFront() = 0;
};

// What a check of a downloaded program's code signature found.
struct CheckedFile {
    QString failure;            // why it must not be started; empty when it is the publisher's
    QString path;               // what to start: the checked file while held, or a private copy of it
    std::shared_ptr<void> hold; // keeps the checked file from being replaced until it goes
};

class CodeSignaturePlugin {
public:
    virtual ~CodeSignaturePlugin() = default;
    // Checks the program at `path`: a valid Authenticode signature over the file as it is, by a
    // certificate whose chain is valid now and reaches the certificate with the SHA-256
    // fingerprint `publisherSha256` (hexadecimal, case and colons ignored).
    virtual CheckedFile checkPublisher(const QString &path, const QString &publisherSha256) = 0;
};

struct HostPlugins {
    std::shared_ptr<ConnectivityPlugin> connectivity;
    std::shared_ptr<SecureStoragePlugin> secureStorage;
    std::shared_ptr<HotKeyPlugin> hotKeys;
    std::shared_ptr<PermissionPlugin> permissions;
    std::shared_ptr<BrowserPlugin> browser;
    std::shared_ptr<WindowInfoPlugin> windowInfo;
    std::shared_ptr<WindowFrontPlugin> windowFront;
    std::shared_ptr<CodeSignaturePlugin> codeSignature;
};

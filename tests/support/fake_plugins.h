/*
 * Lets tests run the module without the host. Each fake keeps the answer a test sets beforehand in
 * a public field, and records what the module asked of it in a counter, list or map that the test
 * reads afterwards. FakeHost owns one of each through shared pointers, and plugins() hands those
 * same objects out as a HostPlugins, so a test can change a fake after registration and the module
 * sees the change. Only the code-signature slot is typed by its interface, so a test can put
 * another checker there.
 */
#pragma once

#include "plugin_api/host_plugins.h"

#include <QHash>
#include <QStringList>

// Host plug-ins for tests that run the module without the host.

class FakeConnectivity : public ConnectivityPlugin {
public:
    // Set to false to make the module see the host as offline.
    bool connected = true;
    bool isConnected() const override { return connected; }
};

class FakeSecureStorage : public SecureStoragePlugin {
public:
    QHash<QString, QString> values;
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // A missing key yields no value at all, so the module can tell an absent entry from one
        // stored as an empty string.
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        values.remove(key);
        co_return;
    }
};

class FakeHotKeys : public HotKeyPlugin {
public:
    // Keyed by id, so registering the same id again replaces the earlier sequence and action.
    QHash<QString, std::pair<QKeySequence, std::function<void()>>> keys;
    // Lets a test check that a shutdown or reset went through unregisterAll rather than one key at
    // a time.
    int unregisterAllCalls = 0;
    void registerHotKey(QString id, QKeySequence sequence, std::function<void()> action) override
    {
        keys.insert(id, {sequence, std::move(action)});
    }
    void unregisterHotKey(const QString &id) override { keys.remove(id); }
    QCoro::Task<> unregisterAll() override
    {
        ++unregisterAllCalls;
        keys.clear();
        co_return;
    }
    int registeredCount() const override { return static_cast<int>(keys.size()); }
};

class FakePermissions : public PermissionPlugin {
public:
    // The same answer serves both request() and status(), so a test changes one field to simulate
    // a refusal everywhere.
    PermissionStatus answer = PermissionStatus::granted;
    // Counts only request() calls, not status() checks.
    int requests = 0;
    QCoro::Task<PermissionStatus> request(Permission) override
    {
        ++requests;
        co_return answer;
    }
    QCoro::Task<PermissionStatus> status(Permission) override { co_return answer; }
};

class FakeBrowser : public BrowserPlugin {
public:
    QList<QUrl> opened;
    // Reports success for every URL and only records it.
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return true;
    }
};

class FakeWindowInfo : public WindowInfoPlugin {
public:
    // The first rectangle, at 10,10 and 1280 by 720, lies wholly inside the second, which is 1920
    // by 1080.
    WindowInfo info{QRect(10, 10, 1280, 720), 1.0, QRect(0, 0, 1920, 1080)};
    // Stays empty until the module calls setMinimumSize.
    std::optional<QSize> minimumSize;
    WindowInfo windowInfo() const override { return info; }
    void setMinimumSize(QSize size) override { minimumSize = size; }
};

class FakeWindowFront : public WindowFrontPlugin {
public:
    int calls = 0;
    void bringToFront() override { ++calls; }
};

// Refuses every program; tests of the updater hand in the real check instead.
class RefusingCodeSignature : public CodeSignaturePlugin {
public:
    CheckedFile checkPublisher(const QString &, const QString &) override { return {QStringLiteral("no signature check in this test"), {}, {}}; }
};

struct FakeHost {
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    std::shared_ptr<FakeSecureStorage> secureStorage = std::make_shared<FakeSecureStorage>();
    std::shared_ptr<FakeHotKeys> hotKeys = std::make_shared<FakeHotKeys>();
    std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
    std::shared_ptr<FakeBrowser> browser = std::make_shared<FakeBrowser>();
    std::shared_ptr<FakeWindowInfo> windowInfo = std::make_shared<FakeWindowInfo>();
    std::shared_ptr<FakeWindowFront> windowFront = std::make_shared<FakeWindowFront>();
    // Typed by the interface so that a test can assign the real check here before registering.
    std::shared_ptr<CodeSignaturePlugin> codeSignature = std::make_shared<RefusingCodeSignature>();

    // Each call builds a new HostPlugins over the same shared objects.
    HostPlugins plugins() const
    {
        return {connectivity, secureStorage, hotKeys, permissions, browser, windowInfo, windowFront, codeSignature};
    }
};

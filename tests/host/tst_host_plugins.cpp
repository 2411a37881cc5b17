/*
 * Exercises the desktop host plugins against real widgets and the system keyring: secure storage,
 * connectivity, storage permission, hot keys, cursor blinking and window size and focus. Plugin
 * calls that return coroutine tasks are run to completion with QCoro::waitFor, through the await
 * helper when their value is compared. Each widget test shows its own window and waits for it to
 * be exposed before sending key or mouse clicks. Secure storage runs once per data row, with a
 * session made beforehand or with none.
 */
#include "cursor_blink_timeout.h"
#include "plugins/connectivity_plugin.h"
#include "plugins/hot_key_plugin.h"
#include "plugins/permission_plugin.h"
#include "plugins/secure_storage_plugin.h"
#include "plugins/window_front_plugin.h"
#include "plugins/window_info_plugin.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QTest>
#include <QUuid>
#include <QWidget>

namespace {

// Blocks on the task with QCoro::waitFor and returns its result, so a plugin call can sit directly
// inside QCOMPARE.
template<typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

class TestHostPlugins : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secureStorageRoundTripsThroughTheRealKeyring_data()
    {
        // The one column picks whether the storage gets a ready SecretServiceSession or nullptr.
        QTest::addColumn<bool>("sessionOpenedAhead");
        // First, while nothing has reached the store yet: the jobs wait for the opening under way.
        QTest::newRow("session opened ahead") << true;
        QTest::newRow("session opened by the first job") << false;
    }

    void secureStorageRoundTripsThroughTheRealKeyring()
    {
        QFETCH(bool, sessionOpenedAhead);
        // A fresh UUID in the name keeps this run's entries apart from earlier runs, so the first
        // read must find nothing.
        KeychainSecureStoragePlugin storage(QStringLiteral("Stavo test ") + QUuid::createUuid().toString(QUuid::Id128),
                                            sessionOpenedAhead ? std::make_shared<SecretServiceSession>() : nullptr);
        QCOMPARE(await(storage.read(QStringLiteral("access_token"))), std::nullopt);

        // Dots and non-ASCII characters check that the text comes back unchanged from the keyring.
        const QString token = QStringLiteral("eyJhbGciOi.Jpc3MiOiJ.sig-中文");
        QCoro::waitFor(storage.write(QStringLiteral("access_token"), token));
        QCOMPARE(await(storage.read(QStringLiteral("access_token"))), std::optional<QString>(token));

        // A second write to the same key must replace the value, so the read returns only
        // "second".
        QCoro::waitFor(storage.write(QStringLiteral("access_token"), QStringLiteral("second")));
        QCOMPARE(await(storage.read(QStringLiteral("access_token"))), std::optional<QString>(QStringLiteral("second")));

        QCoro::waitFor(storage.remove(QStringLiteral("access_token")));
        QCOMPARE(await(storage.read(QStringLiteral("access_token"))), std::nullopt);
        QCoro::waitFor(storage.remove(QStringLiteral("access_token"))); // removing nothing is fine
    }

    void connectivityWithoutKnowledgeCountsAsConnected()
    {
        QtConnectivityPlugin connectivity;
        // A plugin that has been given no network state must still report connected.
        QVERIFY(connectivity.isConnected());
    }

    void storagePermissionIsGrantedOnTheDesktop()
    {
        DesktopPermissionPlugin permissions;
        QCOMPARE(await(permissions.request(Permission::storage)), PermissionStatus::granted);
    }

    void hotKeysRegisterAndUnregisterAll()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ShortcutHotKeyPlugin hotKeys(&window);
        int sessionRoom = 0;
        // Only Ctrl+S counts presses; Ctrl+U has an empty action and is there to make the count
        // two.
        hotKeys.registerHotKey(QStringLiteral("a"), QKeySequence(QStringLiteral("Ctrl+S")), [&] { ++sessionRoom; });
        hotKeys.registerHotKey(QStringLiteral("b"), QKeySequence(QStringLiteral("Ctrl+U")), [] {});
        QCOMPARE(hotKeys.registeredCount(), 2);
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(sessionRoom, 1);

        // Awaited so the count and the next click both see every shortcut gone.
        QCoro::waitFor(hotKeys.unregisterAll());
        QCOMPARE(hotKeys.registeredCount(), 0);
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        // Still 1: once unregistered, Ctrl+S runs nothing.
        QCOMPARE(sessionRoom, 1);
    }

    // What a sign-out and a new sign-in do: the same keys under new identifiers. Qt leaves two
    // shortcuts on the same keys both silent, so a left-over one would disable the new one.
    void hotKeysRegisteredAgainOnTheSameKeys()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ShortcutHotKeyPlugin hotKeys(&window);
        QStringList fired;
        hotKeys.registerHotKey(QStringLiteral("first-s"), QKeySequence(Qt::CTRL | Qt::Key_S), [&] { fired << QStringLiteral("first-s"); });
        hotKeys.registerHotKey(QStringLiteral("first-u"), QKeySequence(Qt::CTRL | Qt::Key_U), [&] { fired << QStringLiteral("first-u"); });
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(fired, QStringList{QStringLiteral("first-s")});

        hotKeys.unregisterHotKey(QStringLiteral("first-s"));
        hotKeys.unregisterHotKey(QStringLiteral("first-u"));
        QCOMPARE(hotKeys.registeredCount(), 0);
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        // Neither old shortcut fires, so fired still holds its one entry.
        QCOMPARE(fired.size(), 1);

        hotKeys.registerHotKey(QStringLiteral("second-s"), QKeySequence(Qt::CTRL | Qt::Key_S), [&] { fired << QStringLiteral("second-s"); });
        hotKeys.registerHotKey(QStringLiteral("second-u"), QKeySequence(Qt::CTRL | Qt::Key_U), [&] { fired << QStringLiteral("second-u"); });
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_U, Qt::ControlModifier);
        // first-s appears only once, so the new shortcuts on the same keys fire and the removed
        // ones stay silent.
        QCOMPARE(fired, (QStringList{QStringLiteral("first-s"), QStringLiteral("second-s"), QStringLiteral("second-u")}));

        // All of them away and the pair once more, as at every sign-in.
        QCoro::waitFor(hotKeys.unregisterAll());
        hotKeys.registerHotKey(QStringLiteral("third-s"), QKeySequence(Qt::CTRL | Qt::Key_S), [&] { fired << QStringLiteral("third-s"); });
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(fired.last(), QStringLiteral("third-s"));
        // Four entries, three earlier plus third-s, so no earlier second-s action fired too.
        QCOMPARE(fired.size(), 4);
    }

    void cursorStopsBlinkingWithoutInput()
    {
        QLineEdit field;
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        // The platform's flash time, saved to compare with after input; it must be positive or a
        // drop to 0 would prove nothing.
        const int flashTime = QApplication::cursorFlashTime();
        QVERIFY(flashTime > 0);
        // With a 100 ms timeout, QTRY_COMPARE polls until the flash time is 0, meaning blinking
        // stopped without input.
        CursorBlinkTimeout timeout(std::chrono::milliseconds(100));
        QTRY_COMPARE(QApplication::cursorFlashTime(), 0);
        QTest::keyClick(&field, Qt::Key_A);
        // A key press restores the saved flash time at once, without polling; the mouse click
        // below must do the same.
        QCOMPARE(QApplication::cursorFlashTime(), flashTime);
        QTRY_COMPARE(QApplication::cursorFlashTime(), 0);
        QTest::mouseClick(&field, Qt::LeftButton);
        QCOMPARE(QApplication::cursorFlashTime(), flashTime);
    }

    void windowPluginsSetMinimumAndRestore()
    {
        QWidget window;
        window.resize(1280, 720);
        window.show();
        MainWindowInfoPlugin info(&window);
        // The screen frame is optional and must be present for a shown window.
        QVERIFY(info.windowInfo().screenFrame.has_value());
        info.setMinimumSize(QSize(1300, 700));
        QCOMPARE(window.minimumSize(), QSize(1300, 700));

        window.showMinimized();
        // bringToFront must un-minimize the window, not just raise it.
        MainWindowFrontPlugin front(&window);
        front.bringToFront();
        QVERIFY(!window.isMinimized());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets and cursorFlashTime need.
QTEST_MAIN(TestHostPlugins)
#include "tst_host_plugins.moc"

/*
 * Keeps one QShortcut per id on the window; registering an id replaces its earlier shortcut, and
 * the destructor and unregisterAll delete those still held.
 */
#include "hot_key_plugin.h"

#include <QShortcut>
#include <QWidget>

ShortcutHotKeyPlugin::ShortcutHotKeyPlugin(QWidget *window)
    : _window(window)
{
}

ShortcutHotKeyPlugin::~ShortcutHotKeyPlugin()
{
    // A shortcut already destroyed with the window is null through its QPointer, and deleting null
    // does nothing.
    for (const auto &shortcut : std::as_const(_shortcuts))
        delete shortcut.data();
}

void ShortcutHotKeyPlugin::registerHotKey(QString id, QKeySequence keys, std::function<void()> action)
{
    // The id's earlier shortcut is deleted first, so one id never fires two actions.
    unregisterHotKey(id);
    auto *shortcut = new QShortcut(keys, _window, nullptr, nullptr, Qt::ApplicationShortcut);
    // The shortcut is also the connection's context, so the action is dropped when the shortcut is
    // deleted.
    QObject::connect(shortcut, &QShortcut::activated, shortcut, std::move(action));
    _shortcuts.insert(id, shortcut);
}

void ShortcutHotKeyPlugin::unregisterHotKey(const QString &id)
{
    if (auto shortcut = _shortcuts.take(id))
        delete shortcut.data();
}

QCoro::Task<> ShortcutHotKeyPlugin::unregisterAll()
{
    // The keys are copied first because unregisterHotKey takes entries out of the hash.
    const auto ids = _shortcuts.keys();
    for (const auto &id : ids)
        unregisterHotKey(id);
    co_return;
}

#pragma once

#include "plugin_api/host_plugins.h"

#include <QHash>
#include <QPointer>

class QShortcut;
class QWidget;

// Hot keys as application-wide shortcuts on the main window: they fire while any window of the
// program has the keyboard focus.
class ShortcutHotKeyPlugin : public HotKeyPlugin {
public:
    explicit ShortcutHotKeyPlugin(QWidget *window);
    ~ShortcutHotKeyPlugin() override;

    void registerHotKey(QString id, QKeySequence keys, std::function<void()> action) override;
    void unregisterHotKey(const QString &id) override;
    QCoro::Task<> unregisterAll() override;
    int registeredCount() const override { return static_cast<int>(_shortcuts.size()); }

private:
    QPointer<QWidget> _window;
    QHash<QString, QPointer<QShortcut>> _shortcuts;
};

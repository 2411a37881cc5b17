/*
 * Delivers fired events through the Qt event loop to listeners kept per type in a shared Listeners
 * table. Subscriptions hold only a weak pointer to that table, so cancelling after the bus is gone
 * does nothing.
 */
#include "event_bus.h"

#include <QDebug>
#include <QMetaObject>

#include <algorithm>
#include <exception>

EventBus::EventBus(QObject *parent)
    : QObject(parent)
{
}

void EventBus::_post(std::type_index type, std::shared_ptr<const void> event)
{
    // The queued call runs _deliver later on this object's thread; the captured shared_ptr keeps
    // the event alive until then.
    QMetaObject::invokeMethod(
        this, [this, type, event] { _deliver(type, event.get()); }, Qt::QueuedConnection);
}

void EventBus::_deliver(std::type_index type, const void *event)
{
    const auto it = _listeners->byType.find(type);
    if (it == _listeners->byType.end())
        return;
    // Handlers may subscribe or cancel while the event is delivered: walk a snapshot of the ids.
    std::vector<quint64> ids;
    for (const auto &listener : it->second)
        ids.push_back(listener.id);
    for (const auto id : ids) {
        // Looked up again for each id because a handler may have changed this vector, which
        // invalidates earlier iterators.
        auto &current = _listeners->byType[type];
        const auto found = std::find_if(current.begin(), current.end(), [id](const Listener &l) { return l.id == id; });
        if (found == current.end())
            continue;
        // Copied so that a handler which cancels itself does not destroy the function while it
        // runs.
        const auto handler = found->handler;
        try {
            handler(event);
        } catch (const std::exception &e) {
            qWarning().noquote() << "EventBus: a handler failed:" << e.what();
        }
    }
}

void EventBus::Subscription::cancel()
{
    if (const auto listeners = _listeners.lock()) {
        auto &list = listeners->byType[_type];
        std::erase_if(list, [this](const Listener &l) { return l.id == _id; });
    }
    // Dropping the weak pointer makes a second cancel a no-op and makes isActive false.
    _listeners.reset();
}

bool EventBus::Subscription::isActive() const
{
    const auto listeners = _listeners.lock();
    if (!listeners)
        return false;
    const auto it = listeners->byType.find(_type);
    return it != listeners->byType.end()
        && std::any_of(it->second.begin(), it->second.end(), [this](const Listener &l) { return l.id == _id; });
}

#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

// A typed publish/subscribe bus. fire() returns at once; the event is delivered from the event loop,
// in firing order, to the subscribers of its type that are still subscribed at delivery time.
class EventBus : public QObject {
    Q_OBJECT

    struct Listener {
        quint64 id;
        std::function<void(const void *)> handler;
    };
    struct Listeners {
        quint64 nextId = 1;
        std::unordered_map<std::type_index, std::vector<Listener>> byType;
    };

public:
    // Ends one subscription. Cancelling twice, or after the bus is gone, does nothing.
    class Subscription {
    public:
        Subscription() = default;
        void cancel();
        bool isActive() const;

    private:
        friend class EventBus;
        Subscription(std::weak_ptr<Listeners> listeners, std::type_index type, quint64 id)
            : _listeners(std::move(listeners)), _type(type), _id(id) {}
        std::weak_ptr<Listeners> _listeners;
        std::type_index _type = std::type_index(typeid(void));
        quint64 _id = 0;
    };

    explicit EventBus(QObject *parent = nullptr);

    template<typename E>
    Subscription on(std::function<void(const E &)> handler)
    {
        const auto id = _listeners->nextId++;
        _listeners->byType[std::type_index(typeid(E))].push_back(
            {id, [handler = std::move(handler)](const void *event) { handler(*static_cast<const E *>(event)); }});
        return Subscription(_listeners, std::type_index(typeid(E)), id);
    }

    template<typename E>
    void fire(E event)
    {
        auto shared = std::make_shared<const E>(std::move(event));
        _post(std::type_index(typeid(E)), std::shared_ptr<const void>(shared, shared.get()));
    }

private:
    void _post(std::type_index type, std::shared_ptr<const void> event);
    void _deliver(std::type_index type, const void *event);

    std::shared_ptr<Listeners> _listeners = std::make_shared<Listeners>();
};

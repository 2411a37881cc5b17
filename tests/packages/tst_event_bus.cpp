/*
 * Tests a type-keyed event bus. on<T> subscribes a handler for events of type T and returns a
 * Subscription, and fire() queues an event for delivery on the event loop instead of calling
 * handlers at once. The tests check that events of each type arrive in firing order and that
 * handlers run in subscription order. They also check that a cancelled subscription misses even
 * events already queued, that delivery continues past a handler that throws, and that a
 * Subscription outliving its bus reports inactive and can still be cancelled.
 */
#include "nv_event_bus/event_bus.h"

#include <QTest>

namespace {
struct Ask {
    QString url;
};
struct Reply {
    int percent;
};
} // namespace

class TestEventBus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deliversLaterInOrderToTheRightType()
    {
        EventBus bus;
        QStringList asks;
        QList<int> replies;
        auto a = bus.on<Ask>([&](const Ask &ask) { asks << ask.url; });
        auto r = bus.on<Reply>([&](const Reply &reply) { replies << reply.percent; });
        bus.fire(Ask{QStringLiteral("one")});
        bus.fire(Reply{40});
        bus.fire(Ask{QStringLiteral("two")});
        QVERIFY(asks.isEmpty()); // queued, not delivered inside fire()
        // QTRY_COMPARE spins the event loop until the queued events arrive or the check times out.
        QTRY_COMPARE(asks, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QCOMPARE(replies, QList<int>{40});
    }

    void cancelledSubscriptionReceivesNothing()
    {
        EventBus bus;
        int first = 0;
        int second = 0;
        auto keep = bus.on<Reply>([&](const Reply &) { ++second; });
        auto sub = bus.on<Reply>([&](const Reply &) { ++first; });
        bus.fire(Reply{1});
        sub.cancel(); // before delivery: the queued event does not reach it either
        QVERIFY(!sub.isActive());
        QVERIFY(keep.isActive());
        QTRY_COMPARE(second, 1);
        QCOMPARE(first, 0);
        sub.cancel(); // twice is harmless
    }

    void handlerMayCancelAnotherDuringDelivery()
    {
        EventBus bus;
        int later = 0;
        int last = 0;
        // Declared empty first so the first handler can capture it by reference and cancel it once
        // it has been assigned.
        EventBus::Subscription second;
        auto first = bus.on<Reply>([&](const Reply &) { second.cancel(); });
        second = bus.on<Reply>([&](const Reply &) { ++later; });
        // Handlers run in the order they subscribed: once this one ran, the second had its turn.
        auto third = bus.on<Reply>([&](const Reply &) { ++last; });
        bus.fire(Reply{1});
        QTRY_COMPARE(last, 1);
        QCOMPARE(later, 0);
    }

    void failingHandlerDoesNotStopTheOthers()
    {
        EventBus bus;
        int reached = 0;
        // The throwing handler subscribed first, so the second one is reached only if delivery
        // carries on after the exception.
        auto a = bus.on<Reply>([](const Reply &) { throw std::runtime_error("broken handler"); });
        auto b = bus.on<Reply>([&](const Reply &) { ++reached; });
        bus.fire(Reply{1});
        QTRY_COMPARE(reached, 1);
    }

    void subscriptionOutlivingTheBusIsHarmless()
    {
        EventBus::Subscription sub;
        {
            EventBus bus;
            sub = bus.on<Reply>([](const Reply &) {});
        }
        QVERIFY(!sub.isActive());
        sub.cancel();
    }
};

QTEST_GUILESS_MAIN(TestEventBus)
#include "tst_event_bus.moc"

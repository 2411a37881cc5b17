/*
 * Tests a process-wide service locator keyed by C++ type, and the setup<T> helper that fills it.
 * setup builds an instance from a factory, registers it as a singleton and then awaits an optional
 * afterRegisterSingleton hook. A type that is already registered is left untouched unless reSet is
 * given. With single = false, setup registers the factory itself, which builds anew on each locate
 * and never runs the hook. init() resets the locator before each test, so no registration carries
 * over from one test to the next.
 */
#include "base_and_locator/setup.h"
#include "support/run_task.h"

#include <QTest>

namespace {

struct Service {
    int generation = 0;
};

// Two instantiations of one template are distinct types, which checks that the locator keys on the
// full type, template arguments included.
template<typename A, typename B>
struct Client {
    QString name;
};
struct Chat {};
struct Stavo {};

} // namespace

class TestLocator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Locator::instance().reset(); }

    void lookupOfMissingTypeRaises()
    {
        QVERIFY(!Locator::instance().isRegistered<Service>());
        try {
            // Looking up an unregistered type throws LocatorException, whose message names the
            // type and whose toString begins with the class name.
            locate<Service>();
            QFAIL("no error raised");
        } catch (const LocatorException &e) {
            QVERIFY(e.message().contains(QStringLiteral("Service")));
            QVERIFY(e.toString().startsWith(QStringLiteral("LocatorException: ")));
        }
    }

    void genericTypesWithOtherArgumentsAreOtherKeys()
    {
        Locator::instance().registerSingleton(std::make_shared<Client<Chat, int>>(Client<Chat, int>{QStringLiteral("chat")}));
        Locator::instance().registerSingleton(std::make_shared<Client<Stavo, int>>(Client<Stavo, int>{QStringLiteral("stavo")}));
        // The extra parentheses keep the comma inside Client<Chat, int> from splitting the
        // QCOMPARE macro arguments.
        QCOMPARE((locate<Client<Chat, int>>()->name), QStringLiteral("chat"));
        QCOMPARE((locate<Client<Stavo, int>>()->name), QStringLiteral("stavo"));
        // Removing one instantiation leaves the other registered.
        Locator::instance().unregister<Client<Chat, int>>();
        QVERIFY(!(Locator::instance().isRegistered<Client<Chat, int>>()));
        QVERIFY((Locator::instance().isRegistered<Client<Stavo, int>>()));
    }

    void singletonIsBuiltOnceAndHookAwaited()
    {
        int built = 0;
        int hooked = 0;
        bool registeredBeforeHook = false;
        runTask(setup<Service>([&] { ++built; return std::make_shared<Service>(); },
                               {.afterRegisterSingleton = [&](std::shared_ptr<Service> s) -> QCoro::Task<> {
                                    // The hook runs after registration, so locate inside it
                                    // already returns the instance the hook was given.
                                    registeredBeforeHook = locate<Service>() == s;
                                    s->generation = 7;
                                    ++hooked;
                                    co_return;
                                }}));
        QCOMPARE(built, 1);
        QCOMPARE(hooked, 1);
        QVERIFY(registeredBeforeHook);
        // Both lookups return the same shared pointer, and the change the hook made to it is still
        // visible.
        QCOMPARE(locate<Service>(), locate<Service>());
        QCOMPARE(locate<Service>()->generation, 7);
    }

    void registeredTypeWithoutReSetIsLeftAlone()
    {
        runTask(setup<Service>([] { return std::make_shared<Service>(Service{1}); }));
        bool called = false;
        // Without reSet, a second setup never calls its factory, so the first instance with
        // generation 1 stays.
        runTask(setup<Service>([&] { called = true; return std::make_shared<Service>(Service{2}); }));
        QVERIFY(!called);
        QCOMPARE(locate<Service>()->generation, 1);
    }

    void reSetReplacesAndRunsTheHookAgain()
    {
        int hooked = 0;
        auto hook = [&](std::shared_ptr<Service>) -> QCoro::Task<> { ++hooked; co_return; };
        runTask(setup<Service>([] { return std::make_shared<Service>(Service{1}); }, {.afterRegisterSingleton = hook}));
        const auto first = locate<Service>();
        runTask(setup<Service>([] { return std::make_shared<Service>(Service{2}); },
                               {.reSet = true, .afterRegisterSingleton = hook}));
        QCOMPARE(hooked, 2);
        QCOMPARE(locate<Service>()->generation, 2);
        // Replacing only changes what locate returns; a shared pointer taken earlier still holds
        // the generation 1 instance.
        QCOMPARE(first->generation, 1); // holders of the old instance keep it
    }

    void factoryBuildsOnEveryLookupAndSkipsTheHook()
    {
        int built = 0;
        bool hooked = false;
        runTask(setup<Service>([&] { ++built; return std::make_shared<Service>(); },
                               {.single = false, .afterRegisterSingleton = [&](std::shared_ptr<Service>) -> QCoro::Task<> {
                                    hooked = true;
                                    co_return;
                                }}));
        // With single = false, the factory is stored rather than called: built stays 0 until the
        // lookups, then rises by one per locate to 2, and each result is a new object.
        QCOMPARE(built, 0); // nothing is made before the first lookup
        QVERIFY(locate<Service>() != locate<Service>());
        QCOMPARE(built, 2);
        QVERIFY(!hooked);
    }

    void failingHookReachesTheCaller()
    {
        // The NvException thrown by the hook propagates out of setup, yet the instance registered
        // before the hook ran stays registered.
        QVERIFY_THROWS_EXCEPTION(NvException,
                                 runTask(setup<Service>([] { return std::make_shared<Service>(); },
                                                        {.afterRegisterSingleton = [](std::shared_ptr<Service>) -> QCoro::Task<> {
                                                             throw NvException(QStringLiteral("Invalid Stavo"));
                                                             co_return;
                                                         }})));
        QVERIFY(Locator::instance().isRegistered<Service>());
    }
};

QTEST_GUILESS_MAIN(TestLocator)
#include "tst_locator.moc"

/*
 * Checks BaseViewMdl's notification rules. The notified signal fires before the onNotifyFunctions,
 * which run in insertion order, and a throwing listener does not stop them. dispose reaches child
 * models and silences the parent, and children are freed with their parent. A coroutine load,
 * driven by a Peer signal, shows that a disposed model kept alive by a pending await notifies no
 * one and is freed once the await ends.
 */
#include "base_and_locator/base_view_mdl.h"
#include "nv_async/unawaited.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTest>

// Category handed to unawaited for the load that is started and not awaited.
Q_LOGGING_CATEGORY(lcTest, "TestBaseViewMdl")

namespace {

// Stands for a server that answers a request some time later.
class Peer : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void answered(QString value);
};

class LoadingViewMdl : public BaseViewMdl {
public:
    explicit LoadingViewMdl(Peer *peer) : _peer(peer) {}

    QCoro::Task<> load()
    {
        // Keeps a strong reference for as long as the coroutine runs; this is what holds the model
        // alive after the test drops its own pointer.
        auto self = selfAs<LoadingViewMdl>();
        // Waits up to five seconds for answered; on timeout the optional is empty and value
        // becomes an empty string.
        const auto answer = co_await qCoro(_peer, &Peer::answered, std::chrono::seconds(5));
        value = answer.value_or(QString());
        // Reached after dispose in the pending-request test, where it must reach no listener.
        notifyListeners();
    }

    QString value;

private:
    Peer *_peer;
};

// Counts live instances, so a test can see when children are destroyed.
struct Counted : BaseViewMdl {
    Counted() { ++count; }
    ~Counted() override { --count; }
    inline static int count = 0;
};

} // namespace

class TestBaseViewMdl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void notifiesListenersThenFunctionsInOrder()
    {
        auto model = std::make_shared<BaseViewMdl>();
        QStringList calls;
        connect(model.get(), &BaseViewMdl::notified, this, [&] { calls << QStringLiteral("listener"); });
        model->onNotifyFunctions.push_back([&](BaseViewMdl &m) {
            QCOMPARE(&m, model.get());
            calls << QStringLiteral("first");
        });
        model->onNotifyFunctions.push_back([&](BaseViewMdl &) { calls << QStringLiteral("second"); });
        model->notifyListeners();
        QCOMPARE(calls, (QStringList{QStringLiteral("listener"), QStringLiteral("first"), QStringLiteral("second")}));
    }

    void failingListenerIsContained()
    {
        auto model = std::make_shared<BaseViewMdl>();
        bool functionRan = false;
        // A slot that throws; notifyListeners must contain the exception and still run the
        // functions.
        connect(model.get(), &BaseViewMdl::notified, this, [] { throw std::runtime_error("listener broke"); });
        model->onNotifyFunctions.push_back([&](BaseViewMdl &) { functionRan = true; });
        model->notifyListeners();
        QVERIFY(functionRan);
    }

    void disposeDisposesChildrenAndSilencesTheModel()
    {
        auto parent = std::make_shared<BaseViewMdl>();
        auto child = std::make_shared<BaseViewMdl>();
        parent->childModels.push_back(child);
        QSignalSpy spy(parent.get(), &BaseViewMdl::notified);
        parent->dispose();
        QVERIFY(child->isDisposed());
        parent->notifyListeners();
        QCOMPARE(spy.count(), 0);
    }

    // A view goes while its model waits for an answer: the model lives on until the answer comes,
    // notifies nobody, and is released afterwards.
    void disposedModelWithPendingRequestNotifiesNoOne()
    {
        Peer peer;
        auto model = std::make_shared<LoadingViewMdl>(&peer);
        std::weak_ptr<LoadingViewMdl> watch = model;
        int renders = 0;
        connect(model.get(), &BaseViewMdl::notified, this, [&] { ++renders; });

        // Started without awaiting, so load suspends at qCoro and control returns here.
        unawaited(model->load(), lcTest);
        model->dispose();
        model.reset();
        QVERIFY(!watch.expired()); // the pending request keeps it

        // Resumes the suspended load, whose notifyListeners must find the model already disposed.
        Q_EMIT peer.answered(QStringLiteral("late"));
        QCOMPARE(renders, 0);
        // Polls while the event loop runs, since the coroutine frame holding self can be released
        // after the emit returns.
        QTRY_VERIFY(watch.expired());
    }

    void childModelsAreReleasedWithTheirParent()
    {
        {
            auto parent = std::make_shared<Counted>();
            parent->childModels.push_back(std::make_shared<Counted>());
            QCOMPARE(Counted::count, 2);
        }
        // Leaving the scope frees the parent and, with it, the only reference to the child.
        QCOMPARE(Counted::count, 0);
    }
};

QTEST_GUILESS_MAIN(TestBaseViewMdl)
#include "tst_base_view_mdl.moc"

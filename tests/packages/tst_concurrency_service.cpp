// moc cannot parse the standard library headers behind the coroutine types.
#ifndef Q_MOC_RUN
#include "nv_concurrency_service/nv_concurrency_service.h"
#endif
#include "support/run_task.h"

#include <QCoro/QCoroTimer>
#include <QTest>


namespace {

// A renewal that takes a while and counts how often it ran.
NvConcurrencyService::Body<QString> slowBody(int &runs, QString result)
{
    // runs is captured by reference, so every body built by this helper bumps the same counter.
    return [&runs, result](std::shared_ptr<Completion<QString>> completion) -> QCoro::Task<> {
        ++runs;
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        // Completing the shared completion is what delivers result to every caller waiting on the
        // run.
        completion->complete(result);
    };
}

// Results come back in argument order, whichever task finishes first.
QCoro::Task<QStringList> both(QCoro::Task<QString> a, QCoro::Task<QString> b)
{
    QStringList results;
    results << co_await std::move(a);
    results << co_await std::move(b);
    co_return results;
}

} // namespace

class TestConcurrencyService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void concurrentCallersShareOneRun()
    {
        NvConcurrencyService service;
        int runs = 0;
        // Same key as first, so this call joins the running body; its own body and "token-2" are
        // never used.
        auto first = service.frame<QString>(slowBody(runs, QStringLiteral("token-1")), QStringLiteral("renew"));
        auto second = service.frame<QString>(slowBody(runs, QStringLiteral("token-2")), QStringLiteral("renew"));
        QCOMPARE(runTask(both(std::move(first), std::move(second))),
                 (QStringList{QStringLiteral("token-1"), QStringLiteral("token-1")}));
        QCOMPARE(runs, 1);
        // The key is released once the shared run has finished.
        QVERIFY(!service.isRunning(QStringLiteral("renew")));

        // Once it has finished, the next call runs the body again.
        QCOMPARE(runTask(service.frame<QString>(slowBody(runs, QStringLiteral("token-3")), QStringLiteral("renew"))),
                 QStringLiteral("token-3"));
        QCOMPARE(runs, 2);
    }

    void differentKeysRunSeparately()
    {
        NvConcurrencyService service;
        int runs = 0;
        // Different keys get separate runs, so each caller gets its own result.
        auto renew = service.frame<QString>(slowBody(runs, QStringLiteral("r")), QStringLiteral("renew"));
        auto logout = service.frame<QString>(slowBody(runs, QStringLiteral("l")), QStringLiteral("logout"));
        QCOMPARE(runTask(both(std::move(renew), std::move(logout))), (QStringList{QStringLiteral("r"), QStringLiteral("l")}));
        QCOMPARE(runs, 2);
    }

    // The two ways a body can fail; both must end the same way for callers and for the key.
    void errorReachesEveryCallerAndFreesTheKey_data()
    {
        QTest::addColumn<bool>("throwsInsteadOfCompleting");
        QTest::newRow("completed with an error") << false;
        QTest::newRow("body throws") << true;
    }

    void errorReachesEveryCallerAndFreesTheKey()
    {
        QFETCH(bool, throwsInsteadOfCompleting);
        NvConcurrencyService service;
        // One body serves both calls; because they share a key, it runs once.
        auto failing = [throwsInsteadOfCompleting](std::shared_ptr<Completion<QString>> completion) -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            if (throwsInsteadOfCompleting)
                throw NvException(QStringLiteral("renew failed"));
            completion->completeError(std::make_exception_ptr(NvException(QStringLiteral("renew failed"))));
        };
        auto first = service.frame<QString>(failing, QStringLiteral("renew"));
        auto second = service.frame<QString>(failing, QStringLiteral("renew"));
        int failures = 0;
        // Each task is run on its own. The second still fails because it joined the first run and
        // shares its error.
        for (auto *task : {&first, &second}) {
            try {
                runTask(std::move(*task));
            } catch (const NvException &e) {
                QCOMPARE(e.message(), QStringLiteral("renew failed"));
                ++failures;
            }
        }
        QCOMPARE(failures, 2);
        int runs = 0;
        // A fresh body under the same key runs and succeeds, which shows that the failure freed
        // the key.
        QCOMPARE(runTask(service.frame<QString>(slowBody(runs, QStringLiteral("ok")), QStringLiteral("renew"))),
                 QStringLiteral("ok"));
    }

    void bodyThatNeverCompletesDoesNotStrandCallers()
    {
        NvConcurrencyService service;
        // Returns without completing; frame must turn this into an NvException instead of leaving
        // the caller waiting.
        auto forgetful = [](std::shared_ptr<Completion<QString>>) -> QCoro::Task<> { co_return; };
        QVERIFY_THROWS_EXCEPTION(NvException, runTask(service.frame<QString>(forgetful, QStringLiteral("renew"))));
        QVERIFY(!service.isRunning(QStringLiteral("renew")));
    }
};

QTEST_GUILESS_MAIN(TestConcurrencyService)
#include "tst_concurrency_service.moc"

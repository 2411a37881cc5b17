#include "single_instance.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <atomic>
#include <barrier>
#include <future>
#include <thread>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

class TestSingleInstance : public QObject {
    Q_OBJECT

    static QString freshKey() { return QStringLiteral("stavo-test-") + QUuid::createUuid().toString(QUuid::Id128); }

    // A later start, as another process makes it: on a thread of its own, while this thread's event
    // loop serves the running instance.
    struct LaterStart {
        SingleInstance::Claim claim;
        quint32 runningProcessId;
    };
    static LaterStart claimElsewhere(const QString &key)
    {
        auto later = std::async(std::launch::async, [key] {
            QEventLoop loop; // the thread's event dispatcher, before the instance's notifiers
            SingleInstance instance(key);
            const auto claim = instance.claim();
            return LaterStart{claim, instance.runningProcessId()};
        });
        while (later.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return later.get();
    }

private Q_SLOTS:
    void keyDependsOnUserAndDocumentsFolder()
    {
        const auto key = SingleInstance::keyFor(QStringLiteral("ana"), QStringLiteral("/home/ana/Documents"));
        QCOMPARE(SingleInstance::keyFor(QStringLiteral("ana"), QStringLiteral("/home/ana/Documents")), key);
        QVERIFY(SingleInstance::keyFor(QStringLiteral("bo"), QStringLiteral("/home/ana/Documents")) != key);
        QVERIFY(SingleInstance::keyFor(QStringLiteral("ana"), QStringLiteral("/tmp/demo")) != key);
        QVERIFY(!key.contains(QLatin1Char('/')));
    }

    void laterClaimAsksTheFirstToShow()
    {
        const auto key = freshKey();
        SingleInstance first(key);
        QCOMPARE(first.claim(), SingleInstance::Claim::claimed);
        QSignalSpy shown(&first, &SingleInstance::showRequested);

        QCOMPARE(claimElsewhere(key).claim, SingleInstance::Claim::alreadyRunning);
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(claimElsewhere(key).claim, SingleInstance::Claim::alreadyRunning);
        QTRY_COMPARE(shown.count(), 2);
    }

    // Two starts at the same moment, each claiming from its own thread: one wins, the other is
    // sent to it, in every round.
    void simultaneousClaimsHaveOneWinner()
    {
        for (int round = 0; round < 20; ++round) {
            const auto key = freshKey();
            std::barrier together(2);
            std::atomic<int> claimed = 0;
            SingleInstance::Claim claims[2];
            auto start = [&](int i) {
                QEventLoop loop; // the thread's event dispatcher, before the instance's notifiers
                SingleInstance instance(key);
                together.arrive_and_wait();
                claims[i] = instance.claim();
                // Both claims made while both instances live, the winner answering the other.
                ++claimed;
                while (claimed < 2)
                    loop.processEvents(QEventLoop::AllEvents, 10);
            };
            std::thread a(start, 0);
            std::thread b(start, 1);
            a.join();
            b.join();
            const auto winners = int(claims[0] == SingleInstance::Claim::claimed) + int(claims[1] == SingleInstance::Claim::claimed);
            QVERIFY2(winners == 1, qPrintable(QStringLiteral("round %1: %2 winners").arg(round).arg(winners)));
        }
    }

    // Windows brings a window forward only for a process the foreground one allowed: the later start
    // must know whom to allow.
    void laterClaimKnowsTheRunningProcess()
    {
#if !defined(Q_OS_WIN)
        QSKIP("only Windows restricts who may take the foreground");
#else
        const auto key = freshKey();
        SingleInstance first(key);
        QCOMPARE(first.claim(), SingleInstance::Claim::claimed);
        const auto later = claimElsewhere(key);
        QCOMPARE(later.claim, SingleInstance::Claim::alreadyRunning);
        QCOMPARE(later.runningProcessId, quint32(QCoreApplication::applicationPid()));
#endif
    }

    void nameLeftByADeadProcessIsTakenOver()
    {
        const auto key = freshKey();
        // What a crashed instance leaves behind on Unix: the socket's name, with nobody listening.
        QFile stale(QDir(QDir::tempPath()).filePath(key));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();

        SingleInstance instance(key);
        QCOMPARE(instance.claim(), SingleInstance::Claim::claimed);
        QSignalSpy shown(&instance, &SingleInstance::showRequested);
        QCOMPARE(claimElsewhere(key).claim, SingleInstance::Claim::alreadyRunning);
        QTRY_COMPARE(shown.count(), 1);
    }

    // A lock that cannot be had for another reason is not taken for a running instance.
    void nameThatCannotBeTakenIsNotARunningInstance()
    {
#if defined(Q_OS_WIN)
        // Another kind of object already holds the instance's name.
        const auto key = freshKey();
        const auto name = (QStringLiteral("Local\\") + key).toStdWString();
        HANDLE squatter = ::CreateEventW(nullptr, TRUE, FALSE, name.c_str());
        QVERIFY(squatter);
        SingleInstance instance(key);
        QCOMPARE(instance.claim(), SingleInstance::Claim::cannotLock);
        QVERIFY(!instance.errorString().isEmpty());
        ::CloseHandle(squatter);
#else
        QTemporaryDir folder;
        QFile plain(folder.filePath(QStringLiteral("plain-file")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // A full path whose folder is a file: no process, root or not, can listen there.
        SingleInstance instance(plain.fileName() + QStringLiteral("/stavo-lock"));
        QCOMPARE(instance.claim(), SingleInstance::Claim::cannotLock);
        QVERIFY(!instance.errorString().isEmpty());
#endif
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"

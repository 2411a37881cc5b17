#include "single_instance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

class TestSingleInstance : public QObject {
    Q_OBJECT

    static QString freshKey() { return QStringLiteral("stavo-test-") + QUuid::createUuid().toString(QUuid::Id128); }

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

        SingleInstance second(key);
        QCOMPARE(second.claim(), SingleInstance::Claim::alreadyRunning);
        QTRY_COMPARE(shown.count(), 1);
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
        SingleInstance later(key);
        QCOMPARE(later.claim(), SingleInstance::Claim::alreadyRunning);
        QTRY_COMPARE(shown.count(), 1);
    }

    // A lock that cannot be had for another reason is not taken for a running instance.
    void nameThatCannotBeTakenIsNotARunningInstance()
    {
        QTemporaryDir folder;
        QFile plain(folder.filePath(QStringLiteral("plain-file")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // A full path whose folder is a file: no process, root or not, can listen there.
        SingleInstance instance(plain.fileName() + QStringLiteral("/stavo-lock"));
        QCOMPARE(instance.claim(), SingleInstance::Claim::cannotLock);
        QVERIFY(!instance.errorString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"

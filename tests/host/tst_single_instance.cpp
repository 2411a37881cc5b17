#include "single_instance.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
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
        QVERIFY(first.claim());
        QSignalSpy shown(&first, &SingleInstance::showRequested);

        SingleInstance second(key);
        QVERIFY(!second.claim());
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
        QVERIFY(instance.claim());
        QSignalSpy shown(&instance, &SingleInstance::showRequested);
        SingleInstance later(key);
        QVERIFY(!later.claim());
        QTRY_COMPARE(shown.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"

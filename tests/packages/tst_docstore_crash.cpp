#include "crash_workload.h"
#include "nv_docstore_client/database.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// A writer committing and compacting in a loop is killed at random moments, many times over. Every
// reopening must find exactly the state after some commit: never older than what was found before,
// nor than the last commit the writer had reported done. The writer is killed after a random number
// of reported commits, not after a time, so a slow machine tests as much as a fast one.
class TestDocstoreCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLosesNothing()
    {
        QTemporaryDir dir;
        const auto path = dir.filePath(QStringLiteral("crash.db"));
        auto *random = QRandomGenerator::global();
        qint64 previous = 0;
        int compactionsSeen = 0;
        const int kills = qEnvironmentVariableIntValue("STAVO_CRASH_KILLS") > 0 ? qEnvironmentVariableIntValue("STAVO_CRASH_KILLS") : 200;
        for (int round = 0; round < kills; ++round) {
            QProcess writer;
            writer.start(QStringLiteral(CRASH_WRITER), {path});
            QVERIFY(writer.waitForStarted());
            const int wanted = random->bounded(1, 30);
            int reports = 0;
            qint64 reported = 0;
            while (reports < wanted) {
                QVERIFY2(writer.waitForReadyRead(30000), "the writer reported no commit");
                while (writer.canReadLine()) {
                    reported = writer.readLine().trimmed().toLongLong();
                    ++reports;
                }
            }
            writer.kill();
            QVERIFY(writer.waitForFinished());
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            const auto db = docstore::Database::open(path);
            std::map<QString, Json> found;
            for (const auto &[key, value] : db->find(docstore::mainStore))
                found[key.text()] = value;
            const qint64 last = crashWorkload::lastCommit(found);
            QVERIFY2(last >= previous, qPrintable(QStringLiteral("round %1: %2 after %3").arg(round).arg(last).arg(previous)));
            QVERIFY2(last >= reported, qPrintable(QStringLiteral("round %1: commit %2 was reported done, %3 found").arg(round).arg(reported).arg(last)));
            if (db->lineCount() < last)
                ++compactionsSeen;
            QVERIFY2(found == crashWorkload::stateAfter(last), qPrintable(QStringLiteral("round %1: state is not that after commit %2").arg(round).arg(last)));
            previous = last;
        }
        QVERIFY2(compactionsSeen > 0, "no compaction happened");
        qInfo("%d kills, %lld commits in all", kills, previous);
    }
};

QTEST_GUILESS_MAIN(TestDocstoreCrash)
#include "tst_docstore_crash.moc"

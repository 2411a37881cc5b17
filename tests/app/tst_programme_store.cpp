// The offline programme: what is read back is a programme as it was when saved, whole, whatever
// the screens change meanwhile; a later save wins; and a program killed while saving leaves a
// whole programme behind, the one before or the one it was writing.

#include "core/utilities/programme_store.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <iostream>

namespace {

const QString eventCode = QStringLiteral("EVT");

// A programme of `count` sessions of three topics with a file each, every session marked with
// `version` (its remark), as the event API gives it.
QList<Session> programme(int count, int version)
{
    QList<Session> sessions;
    for (int i = 0; i < count; ++i) {
        Json topics = Json::array();
        for (int t = 0; t < 3; ++t) {
            const auto id = QStringLiteral("t%1-%2").arg(i).arg(t).toStdString();
            const Json file{{"_id", "f" + id}, {"name", "S" + std::to_string(i) + "/" + id + ".pdf"}, {"fullpath", "http://store/" + id + ".pdf"}, {"active", true}};
            topics.push_back({{"id", id}, {"name", "Topic " + id}, {"active", true}, {"sequence", t}, {"note", "note " + id}, {"files", Json::array({file})}});
        }
        const auto code = QStringLiteral("S%1").arg(i).toStdString();
        sessions << Session::read(Json{{"id", "s" + code}, {"code", code}, {"date", "2026-05-04"}, {"startTime", "09:00"}, {"endTime", "10:30"},
                                       {"venue", "Hall " + std::to_string(i % 7)}, {"remark", "v" + std::to_string(version)}, {"populateTopics", topics}});
    }
    return sessions;
}

// What a comparison looks at: each session's JSON text.
QStringList texts(const QList<Session> &sessions)
{
    QStringList all;
    for (const auto &session : sessions)
        all << QString::fromStdString(session.toJson().dump());
    return all;
}

QDateTime fetchedAtOf(int version)
{
    return QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + version);
}

// The child process: saves new versions of the programme in a loop from `first` on, saying each
// once it is written.
int saveInALoop(const QString &folder, int first)
{
    ProgrammeStore store(folder);
    for (int version = first;; ++version) {
        store.save(eventCode, programme(600, version), fetchedAtOf(version));
        store.waitForSaves();
        std::cout << version << std::endl;
    }
}

} // namespace

class TestProgrammeStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The screens change the sessions in place while the save waits for its turn: the stored
    // programme is the one that was saved.
    void readBackAsSaved()
    {
        QTemporaryDir folder;
        ProgrammeStore store(folder.path());
        // Another event's programme keeps the store busy, so that this save waits for its turn.
        store.save(QStringLiteral("OTHER"), programme(2000, 9));
        auto sessions = programme(300, 1);
        const auto saved = texts(sessions);
        store.save(eventCode, sessions, fetchedAtOf(1));

        const auto &topic = sessions.first().populateTopics.first();
        topic->note = QStringLiteral("changed after the save");
        topic->files.clear();
        sessions.last().populateTopics.clear();
        sessions.removeAt(1);

        const auto loaded = store.load(eventCode);
        QVERIFY(loaded);
        QCOMPARE(loaded->fetchedAt, fetchedAtOf(1));
        QCOMPARE(texts(loaded->sessions), saved);
    }

    // Two saves in a row: the second is what stays, whichever is written first.
    void aLaterSaveWins()
    {
        QTemporaryDir folder;
        {
            ProgrammeStore store(folder.path());
            store.save(eventCode, programme(500, 1), fetchedAtOf(1));
            store.save(eventCode, programme(400, 2), fetchedAtOf(2));
            const auto loaded = store.load(eventCode);
            QVERIFY(loaded);
            QCOMPARE(texts(loaded->sessions), texts(programme(400, 2)));
            store.save(eventCode, programme(300, 3), fetchedAtOf(3));
        }
        // Written before the store went, and read back by the next start.
        const auto loaded = ProgrammeStore(folder.path()).load(eventCode);
        QVERIFY(loaded);
        QCOMPARE(loaded->fetchedAt, fetchedAtOf(3));
        QCOMPARE(texts(loaded->sessions), texts(programme(300, 3)));
    }

    // A program that saves programme after programme is killed at random moments, mid-write
    // included: the next start reads a whole programme, never older than the last one written.
    void killedWhileSavingLeavesAWholeProgramme()
    {
        QTemporaryDir folder;
        auto *random = QRandomGenerator::global();
        int previous = 0;
        for (int round = 0; round < 6; ++round) {
            QProcess writer;
            writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--save-in-a-loop"), folder.path(), QString::number(previous + 1)});
            QVERIFY(writer.waitForStarted());
            const int wanted = random->bounded(1, 3);
            int reported = 0;
            int reports = 0;
            while (reports < wanted) {
                QVERIFY2(writer.waitForReadyRead(60000), "the writer reported no save");
                while (writer.canReadLine()) {
                    reported = writer.readLine().trimmed().toInt();
                    ++reports;
                }
            }
            // Somewhere in the next save: building, copying, writing.
            QThread::msleep(random->bounded(0, 200));
            writer.kill();
            QVERIFY(writer.waitForFinished());

            const auto loaded = ProgrammeStore(folder.path()).load(eventCode);
            QVERIFY2(loaded, qPrintable(QStringLiteral("round %1: no programme").arg(round)));
            const int version = int(loaded->fetchedAt.toMSecsSinceEpoch() - fetchedAtOf(0).toMSecsSinceEpoch());
            QVERIFY2(version >= reported, qPrintable(QStringLiteral("round %1: version %2 was written, %3 found").arg(round).arg(reported).arg(version)));
            QVERIFY2(texts(loaded->sessions) == texts(programme(600, version)),
                     qPrintable(QStringLiteral("round %1: version %2 is not whole").arg(round).arg(version)));
            previous = version;
        }
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--save-in-a-loop")
        return saveInALoop(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    TestProgrammeStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programme_store.moc"

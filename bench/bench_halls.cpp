// Many headless halls of one venue in one process against the development servers. For N halls
// (1, 10, 50 by default; the arguments choose others): one Speaker Ready Room upload of a 50 MB
// file to a topic of the venue, timed from the upload's last byte until the last hall holds a
// finished copy, against curl fetching the same N copies from the same store at once, and against
// the same curl with its copies then synced to the disk, as a hall writes a copy to the disk before
// it counts it (rounds alternate; medians). Then the main socket server is restarted and one more upload must reach
// every hall. Every copy is checked byte for byte; the halls' and the servers' peak memory and the
// machine's load are printed.

#include "app/session_room_fixture.h"
#include "bench_timing.h"
#include "process_memory.h"
#include "support/file_sha256.h"
#include "support/hall_fleet.h"
#include "support/random_file.h"
#include "support/topic_upload.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 fileSize = 50 * 1024 * 1024;
constexpr int rounds = 5;
constexpr int waitMs = 600000;
const QDateTime morning(QDate(2026, 5, 4), QTime(7, 30));

// Waits until every hall has the finished copy of `file`; the milliseconds since `clock` started.
// A copy is finished once it is renamed into place, so the wait looks for the file at its path
// whenever a hall's downloads change (and every 20 ms besides); asking the download helper would
// log twice per hall and look, and the logging would be what is measured.
double untilEveryHallHolds(HallFleet &fleet, const SessionFile &file, const QElapsedTimer &clock)
{
    QStringList paths;
    for (const auto &hall : fleet.halls) {
        auto copy = file;
        paths << hall.files->getFileSavePath(copy);
    }
    double elapsed = -1;
    QEventLoop loop;
    const auto look = [&] {
        if (elapsed >= 0)
            return;
        if (std::all_of(paths.cbegin(), paths.cend(), [](const QString &path) { return QFileInfo(path).isFile(); })) {
            elapsed = clock.nsecsElapsed() / 1e6;
            loop.quit();
        }
    };
    std::vector<QMetaObject::Connection> watches;
    for (const auto &hall : fleet.halls)
        watches.push_back(QObject::connect(&hall.hall->keeper().downloads(), &HallDownloads::changed, &loop, look));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, look);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    poll.start(20);
    look();
    if (elapsed < 0)
        loop.exec();
    for (const auto &watch : watches)
        QObject::disconnect(watch);
    return elapsed;
}

// Waits until the halls have fetched their day's files and no hall's downloads changed for a
// second, so the rounds time the upload and not the halls' morning.
void untilHallsSettled(HallFleet &fleet)
{
    QEventLoop loop;
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, [&] {
        const bool ready = std::all_of(fleet.halls.cbegin(), fleet.halls.cend(), [](const HallFleet::Hall &hall) {
            const auto files = hall.hall->keeper().downloads().files();
            return files.ready == files.total;
        });
        if (ready)
            loop.quit();
        else
            quiet.start(1000);
    });
    for (const auto &hall : fleet.halls)
        QObject::connect(&hall.hall->keeper().downloads(), &HallDownloads::changed, &quiet, [&] { quiet.start(1000); });
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    quiet.start(1000);
    loop.exec();
}

// Checks every copy against the uploaded file, then removes the copies.
bool everyCopyEqualAndRemoved(HallFleet &fleet, const SessionFile &file, const QByteArray &sha256)
{
    const bool equal = fleet.holding(file, sha256) == int(fleet.halls.size());
    for (const auto &hall : fleet.halls) {
        auto copy = file;
        QFile::remove(hall.files->getFileSavePath(copy));
    }
    return equal;
}

// Runs a program to its end while the event loop goes on: the halls in this process must keep
// answering their servers' pings meanwhile. False unless it ends with 0.
bool runWhileHallsRun(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// curl fetching `copies` copies at once; with `synced`, the time includes writing every copy to
// the disk as a hall does before it counts a copy (curl leaves them in the page cache).
double curlCopies(const QString &address, int copies, const QString &folder, bool synced)
{
    QStringList arguments{QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("--parallel"), QStringLiteral("--parallel-immediate"),
                          QStringLiteral("--parallel-max"), QString::number(std::max(copies, 1))};
    QStringList paths;
    for (int i = 0; i < copies; ++i) {
        paths << QStringLiteral("%1/copy%2").arg(folder).arg(i);
        arguments << QStringLiteral("-o") << paths.last() << address;
    }
    QElapsedTimer clock;
    clock.start();
    bool ok = runWhileHallsRun(QStringLiteral("curl"), arguments);
    if (ok && synced)
        ok = runWhileHallsRun(QStringLiteral("sync"), QStringList{QStringLiteral("--data")} + paths);
    const double elapsed = clock.nsecsElapsed() / 1e6;
    for (const auto &path : paths)
        QFile::remove(path);
    return ok ? elapsed : -1;
}

struct Target {
    TopicUpload topic;
    QString venueId;
    QString venueName;
};

Target uploadTarget()
{
    auto sessions = runTask(locate<NetworkApiService<Session, SessionQuery>>()->fetchAll(SessionQuery(QStringLiteral("DEMO2026"))), 10000);
    const auto session = std::find_if(sessions.begin(), sessions.end(), [](const Session &s) { return s.code == QStringLiteral("DEMO2026-S04"); });
    const auto topic = session->activePopulateTopics().first();
    return {{QStringLiteral("DEMO2026"), *session->code, *topic->id, topic->files}, *session->venue.venueId, *session->venue.venue};
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("STAVO_DATA_DIR"))
        qputenv("STAVO_DATA_DIR", STAVO_DATA_DIR);
    QApplication application(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty())
        counts = {1, 10, 50};

    DevServers servers;
    if (!servers.ready()) {
        std::fprintf(stderr, "the development servers did not start\n");
        return 1;
    }
    SessionRoom room(servers, QStringLiteral("DEMO2026"));
    const auto target = uploadTarget();
    const auto token = servers.accessToken();
    QTemporaryDir work;
    const auto source = randomFile(work.filePath(QStringLiteral("talk.pdf")), fileSize);
    const auto sha256 = fileSha256(source);
    const auto serverProcess = QString::number(servers.processId());
    bool allGood = true;
    int upload = 0;

    std::printf("halls: one 50 MB upload, upload's last byte to the last hall's finished copy, against curl fetching the same copies at once\n");
    for (const int count : counts) {
        resetPeakMemory();
        const auto residentBefore = statusKilobytes("VmRSS:");
        HallFleet fleet(count, target.venueId, [] { return morning; });
        if (!fleet.startAll(waitMs)) {
            std::fprintf(stderr, "the halls did not start\n");
            return 1;
        }
        QDeadlineTimer settled(waitMs);
        while ((fleet.linked() < count || room.members("main", target.venueName) < count) && !settled.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        untilHallsSettled(fleet);

        std::vector<double> ours;
        std::vector<double> curl;
        std::vector<double> curlSynced;
        for (int round = 0; round < rounds; ++round) {
            const auto file = putForTopic(servers, token, target.topic, source, QStringLiteral("9%1.talk.pdf").arg(upload++));
            QElapsedTimer clock;
            clock.start();
            announceTopicFile(servers, target.topic, file);
            ours.push_back(untilEveryHallHolds(fleet, file, clock));
            allGood = everyCopyEqualAndRemoved(fleet, file, sha256) && ours.back() >= 0 && allGood;
            curl.push_back(curlCopies(*file.fullpath, count, work.path(), false));
            curlSynced.push_back(curlCopies(*file.fullpath, count, work.path(), true));
            allGood = curl.back() >= 0 && curlSynced.back() >= 0 && allGood;
        }
        const auto hallsPeak = statusKilobytes("VmHWM:") - residentBefore;
        std::printf("  N = %2d rounds (Stavo / curl / curl and sync, ms):", count);
        for (int round = 0; round < rounds; ++round)
            std::printf(" %.0f/%.0f/%.0f", ours[round], curl[round], curlSynced[round]);
        std::printf("\n");
        std::printf("  N = %2d: Stavo %6.0f ms, curl %6.0f ms, ratio %.2f%s; curl with its copies synced to the disk %6.0f ms, ratio %.2f\n", count,
                    median(ours), median(curl), median(ours) / median(curl), count == 50 ? " (goal <= 1.3)" : "", median(curlSynced),
                    median(ours) / median(curlSynced));
        std::printf("         halls' peak growth %lld MB, servers' peak %lld MB (load %s)\n", hallsPeak / 1024,
                    statusKilobytes("VmHWM:", serverProcess) / 1024, loadAverage().constData());

        if (count == counts.last()) {
            // The main socket server goes away during the day: every hall back in its room, no file missed.
            servers.admin("sockets/restart", {{"server", "main"}, {"downMilliseconds", 2000}});
            QDeadlineTimer back(waitMs);
            while ((fleet.linked() < count || room.members("main", target.venueName) < count) && !back.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const bool rejoined = fleet.linked() == count && room.members("main", target.venueName) == count;
            const auto file = putForTopic(servers, token, target.topic, source, QStringLiteral("9%1.talk.pdf").arg(upload++));
            QElapsedTimer clock;
            clock.start();
            announceTopicFile(servers, target.topic, file);
            const double afterRestart = untilEveryHallHolds(fleet, file, clock);
            const bool equal = everyCopyEqualAndRemoved(fleet, file, sha256);
            std::printf("  after a restart of the main socket server: %d of %d halls back in the room; the next upload in every hall after %.0f ms, %s\n",
                        room.members("main", target.venueName), count, afterRestart, equal ? "every copy equal" : "COPIES MISSING OR DIFFERENT");
            allGood = rejoined && equal && afterRestart >= 0 && allGood;
        }
    }
    return allGood ? 0 : 1;
}

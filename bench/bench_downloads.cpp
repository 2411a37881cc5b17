// Downloads of presentation files over loopback against the development servers' object store:
//   1. 30 files of 4 MB at once, against `curl --parallel` fetching the same addresses (goal <= 1.0);
//   2. one 1 GB file, throughput against `curl` (goal >= 1.0);
//   3. the streamed 5 GiB object: peak resident memory growth (goal < 64 MB) and its SHA-256;
//   4. 10 transfers at full speed: the lateness of a 10 ms timer, 99th percentile (goal < 20 ms),
//      and the status replies each transfer sends (goal <= 12).
// Rounds of the program and of curl alternate; the figures are medians. Arguments choose parts
// (`bench_downloads 2` runs the 1 GB file alone, as a profiler wants it); none runs all four.

#include "core/models/download_status_event_bus.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/session_downloads.h"
#include "nv_event_bus/event_bus.h"
#include "support/app_registry.h"
#include "support/dev_servers.h"
#include "process_memory.h"
#include "support/file_sha256.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <sys/resource.h>
#include <cstdio>

namespace {

constexpr qint64 megabyte = 1024 * 1024;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

SessionFile fileAt(const QString &address, const QString &name)
{
    SessionFile file;
    file.active = true;
    file.fullpath = address;
    file.name = name;
    return file;
}

// Runs every download at once and returns the wall time in milliseconds. It waits in an event
// loop, as the program does: processEvents() with a time never blocks (Qt drops WaitForMoreEvents
// there), and its spinning would take a core from the transfers.
double downloadAll(const std::shared_ptr<DownloadFileHelper> &helper, const QList<SessionFile> &files)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    int open = files.size();
    int failed = 0;
    for (const auto &file : files) {
        DownloadCallbacks callbacks;
        callbacks.onDownloadingFinish = [&open, &loop] {
            if (--open == 0)
                loop.quit();
        };
        [](std::shared_ptr<DownloadFileHelper> helper, SessionFile file, DownloadCallbacks callbacks, int *failed) -> QCoro::Task<> {
            try {
                co_await helper->downloadFile(std::move(file), std::move(callbacks));
            } catch (...) {
                ++*failed;
            }
        }(helper, file, callbacks, &failed);
    }
    if (open > 0)
        loop.exec();
    const double elapsed = clock.nsecsElapsed() / 1e6;
    if (failed)
        std::fprintf(stderr, "bench_downloads: %d downloads failed\n", failed);
    return elapsed;
}

// The processor time of this thread so far, in milliseconds.
double threadCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double curlAll(const QStringList &addresses, const QString &folder, bool parallel)
{
    QStringList arguments{QStringLiteral("--silent"), QStringLiteral("--fail")};
    if (parallel)
        arguments << QStringLiteral("--parallel") << QStringLiteral("--parallel-max") << QString::number(addresses.size());
    for (int i = 0; i < addresses.size(); ++i)
        arguments << QStringLiteral("-o") << QDir(folder).filePath(QStringLiteral("curl-%1.bin").arg(i)) << addresses.at(i);
    QElapsedTimer clock;
    clock.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), arguments);
    curl.waitForFinished(-1);
    const double elapsed = clock.nsecsElapsed() / 1e6;
    if (curl.exitCode() != 0)
        std::fprintf(stderr, "bench_downloads: curl failed (%d)\n", curl.exitCode());
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // The module's configuration asset, from this build; the transfers' own log lines are left out.
    if (qEnvironmentVariableIsEmpty("STAVO_DATA_DIR"))
        qputenv("STAVO_DATA_DIR", STAVO_DATA_DIR);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\nDownloadFileHelper.warning=false"));
    DevServers servers;
    if (!servers.ready()) {
        std::fprintf(stderr, "bench_downloads: the development servers did not start\n");
        return 1;
    }
    AppRegistry registry;
    const auto helper = locate<DownloadFileHelper>();
    const auto store = servers.address("objectStore");
    const auto downloads = QDir(registry.documents.filePath(QStringLiteral("stavo")));
    QTemporaryDir curlFolder;
    QList<int> parts;
    for (const auto &argument : application.arguments().mid(1))
        parts << argument.toInt();
    const auto runs = [&parts](int part) { return parts.isEmpty() || parts.contains(part); };
    const auto clean = [&] {
        QDir(downloads.filePath(QStringLiteral("bench"))).removeRecursively();
        for (const auto &name : QDir(curlFolder.path()).entryList(QDir::Files))
            QFile::remove(QDir(curlFolder.path()).filePath(name));
    };

    // 1. 30 files of 4 MB at once.
    if (runs(1)) {
        std::vector<double> ours, curl;
        for (int round = 0; round < 5; ++round) {
            QList<SessionFile> files;
            QStringList addresses;
            for (int i = 0; i < 30; ++i) {
                addresses << QStringLiteral("%1/stavo/synthetic/%2-r%3f%4.bin").arg(store).arg(4 * megabyte).arg(round).arg(i);
                files << fileAt(addresses.last(), QStringLiteral("bench/r%1/%2.bin").arg(round).arg(i));
            }
            if (round % 2 == 0) {
                ours.push_back(downloadAll(helper, files));
                curl.push_back(curlAll(addresses, curlFolder.path(), true));
            } else {
                curl.push_back(curlAll(addresses, curlFolder.path(), true));
                ours.push_back(downloadAll(helper, files));
            }
            clean();
        }
        std::printf("30 x 4 MB at once: Stavo %.0f ms, curl --parallel %.0f ms, ratio %.2f (goal <= 1.0)\n", median(ours), median(curl),
                    median(ours) / median(curl));
    }

    // 2. One 1 GB file.
    if (runs(2)) {
        std::vector<double> ours, curl;
        for (int round = 0; round < 3; ++round) {
            const auto address = QStringLiteral("%1/stavo/synthetic/%2-r%3.bin").arg(store).arg(1024 * megabyte).arg(round);
            const QList<SessionFile> files{fileAt(address, QStringLiteral("bench/1g-%1.bin").arg(round))};
            if (round % 2 == 0) {
                ours.push_back(downloadAll(helper, files));
                curl.push_back(curlAll({address}, curlFolder.path(), false));
            } else {
                curl.push_back(curlAll({address}, curlFolder.path(), false));
                ours.push_back(downloadAll(helper, files));
            }
            clean();
        }
        const double oursRate = 1024.0 / (median(ours) / 1000.0);
        const double curlRate = 1024.0 / (median(curl) / 1000.0);
        std::printf("1 GB: Stavo %.0f MB/s, curl %.0f MB/s, ratio %.2f (goal >= 1.0)\n", oursRate, curlRate, oursRate / curlRate);
    }

    // 3. The 5 GiB object: memory and hash.
    if (runs(3)) {
        const auto synthetic = servers.info.at("synthetic");
        const auto address = QString::fromStdString(synthetic.at("url").get<std::string>());
        const auto expected = QByteArray::fromStdString(synthetic.at("sha256").get<std::string>());
        resetPeakMemory();
        const auto before = statusKilobytes("VmRSS:");
        auto file = fileAt(address, QStringLiteral("bench/5g.bin"));
        const double ms = downloadAll(helper, {file});
        const auto peak = statusKilobytes("VmHWM:");
        const auto copy = helper->getFileSavePath(file);
        const auto actual = fileSha256(copy);
        std::printf("5 GiB: %.1f s, peak resident memory growth %.1f MB (goal < 64), SHA-256 %s\n", ms / 1000.0, (peak - before) / 1024.0,
                    actual == expected ? "matches" : "DIFFERS");
        clean();
    }

    // 4. 10 transfers at full speed: the event loop's lateness and the replies per transfer.
    if (runs(4)) {
        const auto bus = locate<EventBus>();
        QHash<QString, int> replies;
        QHash<QString, bool> finished;
        QEventLoop loop;
        std::function<void(const DownloadStatusEventBusRep &)> count = [&](const DownloadStatusEventBusRep &reply) {
            ++replies[reply.status.tag];
            if (reply.status.status == FileStatus::downloaded || reply.status.status == FileStatus::notDownload)
                finished[reply.status.tag] = true;
            if (finished.size() == 10)
                loop.quit();
        };
        auto subscription = bus->on<DownloadStatusEventBusRep>(count);
        PopulateTopic topic;
        for (int i = 0; i < 10; ++i)
            topic.files << fileAt(QStringLiteral("%1/stavo/synthetic/%2-t%3.bin").arg(store).arg(512 * megabyte).arg(i),
                                  QStringLiteral("bench/t/%1.bin").arg(i));
        std::vector<double> lateness;
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            lateness.push_back(std::max(0.0, sinceTick.nsecsElapsed() / 1e6 - 10.0));
            sinceTick.restart();
        });
        sinceTick.start();
        tick.start();
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = threadCpuMs();
        SessionDownloads session(helper, bus);
        session._downloadTopicFiles(topic);
        if (finished.size() < 10)
            loop.exec();
        tick.stop();
        const double uiCpu = threadCpuMs() - cpuBefore;
        std::sort(lateness.begin(), lateness.end());
        const double p99 = lateness.empty() ? 0 : lateness[std::min(lateness.size() - 1, lateness.size() * 99 / 100)];
        int most = 0;
        for (const auto n : std::as_const(replies))
            most = std::max(most, n);
        std::printf("10 transfers of 512 MB: 10 ms timer lateness p99 %.1f ms, median %.1f ms (goal p99 < 20); at most %d status replies per transfer (goal <= 12)\n"
                    "  the UI thread was busy %.0f ms of %.1f s (lateness beyond that is the machine's: other processes, the kernel)\n",
                    p99, lateness.empty() ? 0 : lateness[lateness.size() / 2], most, uiCpu, wall.nsecsElapsed() / 1e9);
        subscription.cancel();
        clean();
    }
    return 0;
}

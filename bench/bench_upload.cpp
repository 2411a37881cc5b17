// Uploads to the development servers' object store through a pre-signed address:
//   1. one 1 GB file, throughput against `curl -T` to an address of the same store (goal >= 0.9);
//   2. a 5,000,000,000-byte sparse file: peak resident memory growth (goal < 64 MB), progress that
//      only goes up, and the stored object's SHA-256 against the file's.
// Rounds of the program and of curl alternate; the figures are medians.

#include "core/utilities/presigned_upload.h"
#include "support/dev_servers.h"
#include "process_memory.h"
#include "support/file_sha256.h"
#include "support/run_task.h"
#include "support/topic_upload.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

namespace {

// Megabytes of 1024 * 1024 bytes: 1024 * megabyte is the 1 GB file, and 1024.0 divided by its
// upload seconds gives the printed MB/s.
constexpr qint64 megabyte = 1024 * 1024;

// Processor seconds, user and system, of this process or of its finished children.
double cpuSeconds(int who)
{
    // RUSAGE_CHILDREN counts only children that have been waited for, which curlUpload's
    // waitForFinished does before the second reading.
    rusage usage{};
    getrusage(who, &usage);
    // User plus system time, with the microseconds added in: 1 s 500000 µs of user and 0 s 250000
    // µs of system time give 1.75.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // For an even count this takes the upper of the two middle values (index 2 of four); with the
    // five rounds below, index 2 is the true median.
    return values[values.size() / 2];
}

// Resizing an empty file gives `size` bytes that read as zeros without being written; an empty
// string when the file cannot be opened or resized.
QString sparseFile(const QString &folder, const QString &name, qint64 size)
{
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    return file.fileName();
}

// Wall milliseconds of one upload, including a failed one: the failure only goes to standard
// error, so that round's time still enters the median.
double ourUpload(const QByteArray &address, const QString &path, UploadProgress progress = {})
{
    QElapsedTimer clock;
    clock.start();
    try {
        runTask(PresignedUpload::put(address, path, QStringLiteral("application/pdf"), std::move(progress), std::chrono::seconds(60)), 600000);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_upload: upload failed: %s\n", error.what());
    }
    return clock.nsecsElapsed() / 1e6;
}

// The measured time includes starting the curl process; the empty "Expect:" header keeps curl from
// waiting for a 100-continue answer before sending the body.
double curlUpload(const QByteArray &address, const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("--silent"), QStringLiteral("--fail"), QStringLiteral("-H"), QStringLiteral("Content-Type: application/pdf"),
                                         QStringLiteral("-H"), QStringLiteral("Expect:"), QStringLiteral("-T"), path, QString::fromUtf8(address)});
    curl.waitForFinished(-1);
    const double elapsed = clock.nsecsElapsed() / 1e6;
    // With --fail an HTTP error status also gives a nonzero exit code; the elapsed time is
    // returned either way.
    if (curl.exitCode() != 0)
        std::fprintf(stderr, "bench_upload: curl failed (%d)\n", curl.exitCode());
    return elapsed;
}

QByteArray storedSha256(const QByteArray &address)
{
    QProcess shell;
    // The address up to its query string, so the object is fetched without the signing parameters.
    const auto url = QString::fromUtf8(address.left(address.indexOf('?')));
    // The address reaches the script as $0 rather than being pasted into its text, so the shell
    // does not interpret its characters.
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("curl --silent --fail \"$0\" | sha256sum"), url});
    shell.waitForFinished(-1);
    // sha256sum prints the hex digest, then spaces and a name; the first field is the digest.
    return shell.readAllStandardOutput().split(' ').first();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // Debug and info logging is turned off so that only the benchmark's own lines are printed.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    DevServers servers;
    if (!servers.ready()) {
        std::fprintf(stderr, "bench_upload: the development servers did not start\n");
        return 1;
    }
    // An empty token when the sign-in answer has no access_token.
    const auto token = QString::fromStdString(servers.signIn().value("access_token", std::string()));
    QTemporaryDir folder;

    // 1. One 1 GB file.
    {
        const auto path = sparseFile(folder.path(), QStringLiteral("1g.pdf"), 1024 * megabyte);
        std::vector<double> ours, curl;
        double oursCpu = 0, curlCpu = 0;
        const auto timeOurs = [&](const QByteArray &address) {
            const double before = cpuSeconds(RUSAGE_SELF);
            ours.push_back(ourUpload(address, path));
            oursCpu += cpuSeconds(RUSAGE_SELF) - before;
        };
        const auto timeCurl = [&](const QByteArray &address) {
            const double before = cpuSeconds(RUSAGE_CHILDREN);
            curl.push_back(curlUpload(address, path));
            curlCpu += cpuSeconds(RUSAGE_CHILDREN) - before;
        };
        constexpr int rounds = 5;
        for (int round = 0; round < rounds; ++round) {
            // Each round and each uploader gets its own object name, so no upload replaces
            // another's object.
            const auto mine = presignedAddress(servers, token, QStringLiteral("BENCH"), QStringLiteral("S1/01.r%1.stavo.pdf").arg(round));
            const auto theirs = presignedAddress(servers, token, QStringLiteral("BENCH"), QStringLiteral("S1/01.r%1.curl.pdf").arg(round));
            // The order alternates to even out effects of going first or second: round 0 runs ours
            // then curl, round 1 curl then ours.
            if (round % 2 == 0) {
                timeOurs(mine);
                timeCurl(theirs);
            } else {
                timeCurl(theirs);
                timeOurs(mine);
            }
        }
        // A median of 2000 ms gives 1024 / 2 = 512 MB/s.
        const double oursRate = 1024.0 / (median(ours) / 1000.0);
        const double curlRate = 1024.0 / (median(curl) / 1000.0);
        // Each round uploads the file once per side, so the processor time divided by rounds is
        // the time per GB.
        std::printf("1 GB upload: Stavo %.0f MB/s, curl -T %.0f MB/s, ratio %.2f (goal >= 0.9); processor time per GB: Stavo %.2f s, curl %.2f s; "
                    "load average %s\n",
                    oursRate, curlRate, oursRate / curlRate, oursCpu / rounds, curlCpu / rounds, loadAverage().constData());
        std::fflush(stdout);
        QFile::remove(path);
    }

    // 2. 5,000,000,000 bytes from a sparse file.
    {
        const qint64 size = 5'000'000'000;
        const auto path = sparseFile(folder.path(), QStringLiteral("5g.pdf"), size);
        const auto address = presignedAddress(servers, token, QStringLiteral("BENCH"), QStringLiteral("S1/01.big.pdf"));
        // VmHWM is reset to the current size, so the peak read afterwards belongs to this upload
        // alone.
        resetPeakMemory();
        const auto before = statusKilobytes("VmRSS:");
        qint64 last = 0;
        bool onlyUp = true;
        const double ms = ourUpload(address, path, [&](qint64 sent, qint64 total) {
            // Once sent goes back or total differs from the file's size, onlyUp stays false for
            // the rest of the upload.
            onlyUp = onlyUp && sent >= last && total == size;
            last = sent;
        });
        const auto peak = statusKilobytes("VmHWM:");
        const bool same = storedSha256(address) == fileSha256(path);
        // Both memory readings are in kilobytes, so their difference divided by 1024 is megabytes.
        std::printf("5,000,000,000 bytes: %.1f s, peak resident memory growth %.1f MB (goal < 64), progress %s, last %lld, SHA-256 %s\n",
                    ms / 1000.0, (peak - before) / 1024.0, onlyUp ? "only up" : "WENT BACK", static_cast<long long>(last),
                    same ? "matches" : "DIFFERS");
    }
    return 0;
}

// The main socket link against the development servers' real socket.io server:
// - acks: 10,000 acknowledged notifications one after the other through SocketHelper, against
//   Node's socket.io-client doing the same against the same server in the same run;
// - idle: the CPU time an idle connected link uses in 60 seconds (heartbeats only);
// - restarts: the server stopped and started 20 times; the time from the server being back to the
//   connect handlers running.
// `bench_socket [acks|idle|restarts|all]`, all by default.

#include "nv_socket_api/socket_helper.h"
#include "support/dev_servers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QLoggingCategory>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>

namespace {

constexpr int notifications = 10000;
constexpr int restarts = 20;
const QString eventNamespace = QStringLiteral("com.norvake.stavoApp");

void waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// The servers admit links with an access token only.
QString accessToken;

QCoro::Task<QString> benchToken()
{
    co_return QString(accessToken); // a copy: GCC 12 would move the variable out
}

std::unique_ptr<SocketHelper> connectedLink(const QString &address, int *connects = nullptr)
{
    auto link = std::make_unique<SocketHelper>([] { return std::optional<QString>(QStringLiteral("bench")); });
    link->tokenSource = benchToken;
    SocketHelper::InitOptions options;
    options.onConnect = [connects](const Json &) { if (connects) ++*connects; };
    bool created = false;
    auto init = [&]() -> QCoro::Task<> {
        co_await link->initSocket(QStringLiteral("bench"), eventNamespace, address, std::move(options));
        created = true;
    };
    auto running = init();
    waitUntil([&] { return created && link->socket->isConnected(); }, 10000);
    return link;
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void acks(DevServers &servers, QTextStream &out)
{
    const auto address = servers.address("mainSocket");
    auto link = connectedLink(address);
    SocketNotificationPayload payload;
    payload.destinations = {QStringLiteral("bench-room")};
    payload.payload = Json::array({{{"id", "t1"}}});
    payload.socketEvent = QStringLiteral("topic:update");
    int acknowledged = 0;
    QElapsedTimer clock;
    clock.start();
    std::function<void(const SocketApiResponse &)> next = [&](const SocketApiResponse &) {
        if (++acknowledged < notifications)
            link->notification(payload, next);
    };
    link->notification(payload, next);
    waitUntil([&] { return acknowledged == notifications; }, 120000);
    const double ours = clock.nsecsElapsed() / 1e6;

    QProcess node;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("STAVO_ACCESS_TOKEN"), accessToken);
    node.setProcessEnvironment(environment);
    node.start(QStringLiteral("node"), {QStringLiteral(STAVO_SOCKET_BASELINE), address, QString::number(notifications)});
    node.waitForFinished(120000);
    const double baseline = node.readAllStandardOutput().trimmed().toDouble();
    out << notifications << " acknowledged notifications, one after the other\n"
        << "  Node socket.io-client: " << QString::number(baseline, 'f', 1) << " ms\n"
        << "  SocketHelper:          " << QString::number(ours, 'f', 1) << " ms\n"
        << "  ratio: " << QString::number(ours / baseline, 'f', 2) << " (goal: at most 1.0)\n";
    out.flush();
}

void idle(DevServers &servers, QTextStream &out)
{
    auto link = connectedLink(servers.address("mainSocket"));
    const double before = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    // A real event loop, which sleeps while nothing happens (waitUntil polls).
    QEventLoop loop;
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    out << "idle connected link for " << clock.elapsed() / 1000 << " s: CPU time " << QString::number((cpuSeconds() - before) * 1000, 'f', 1)
        << " ms, still connected: " << (link->socket->isConnected() ? "yes" : "no") << "\n";
    out.flush();
}

void restartsBench(DevServers &servers, QTextStream &out)
{
    int connects = 0;
    auto link = connectedLink(servers.address("mainSocket"), &connects);
    std::vector<double> times;
    for (int i = 0; i < restarts; ++i) {
        const int before = connects;
        servers.admin("sockets/restart", {{"downMilliseconds", 500}}); // answers once the server is back
        QElapsedTimer clock;
        clock.start();
        waitUntil([&] { return connects > before; }, 20000);
        if (connects > before)
            times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    out << "server restarted " << restarts << " times: reconnected " << times.size() << " times";
    if (!times.empty())
        out << "; from the server back to the connect handlers: median " << QString::number(times[times.size() / 2], 'f', 0) << " ms, maximum "
            << QString::number(times.back(), 'f', 0) << " ms";
    out << "\n";
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The link writes a developer log line per request; the protocol is measured, not the log.
    QLoggingCategory::setFilterRules(QStringLiteral("SocketHelper.info=false"));
    const auto mode = app.arguments().value(1, QStringLiteral("all"));
    DevServers servers;
    QTextStream out(stdout);
    if (!servers.ready()) {
        out << "bench_socket: the development servers did not start\n";
        return 1;
    }
    accessToken = servers.accessToken();
    if (mode == QLatin1String("acks") || mode == QLatin1String("all"))
        acks(servers, out);
    if (mode == QLatin1String("restarts") || mode == QLatin1String("all"))
        restartsBench(servers, out);
    if (mode == QLatin1String("idle") || mode == QLatin1String("all"))
        idle(servers, out);
    return 0;
}

// Idle wake-ups: `stavo` signed out, with nothing on screen changing, against a minimal Qt Widgets
// window, each started fresh on the same display and left without input. Counts how often each
// program's main thread was woken (its voluntary context switches) over the same stretch of idle
// time. Goal: 0 for stavo.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cstdio>

namespace {

// Voluntary context switches of the process's main thread so far.
qint64 wakeUpsSoFar(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/task/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const auto &line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return -1;
}

// Starts `program`, lets it settle, and counts its main thread's wake-ups over `seconds`.
qint64 idleWakeUps(const QString &program, int seconds)
{
    QTemporaryDir documents;
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("STAVO_DOCUMENTS_DIR"), documents.path());
    process.setProcessEnvironment(environment);
    process.start(program, {});
    if (!process.waitForStarted()) {
        std::fprintf(stderr, "bench_idle: %s did not start\n", qPrintable(program));
        std::exit(2);
    }
    // Start-up and the first page's one-off work are over by then, and the text cursor has stopped
    // blinking, as it does after 10 s without input.
    QThread::sleep(15);
    const auto before = wakeUpsSoFar(process.processId());
    QThread::sleep(seconds);
    const auto after = wakeUpsSoFar(process.processId());
    process.kill();
    process.waitForFinished();
    if (before < 0 || after < 0) {
        std::fprintf(stderr, "bench_idle: %s ended early: %s\n", qPrintable(program), process.readAllStandardError().constData());
        std::exit(2);
    }
    return after - before;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    const auto baseline = idleWakeUps(QStringLiteral(BASELINE_EXECUTABLE), seconds);
    const auto stavo = idleWakeUps(QStringLiteral(STAVO_EXECUTABLE), seconds);
    QTextStream(stdout) << "idle wake-ups of the main thread over " << seconds << " s, signed out\n"
                        << "  baseline Qt Widgets window: " << baseline << "\n"
                        << "  stavo:                      " << stavo << " (goal: 0)\n";
    return 0;
}

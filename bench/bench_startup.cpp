// Cold start to the first painted frame: `stavo` against a minimal Qt Widgets program, each started
// as a fresh process the same way, alternately, on the same display. Prints the medians and their ratio.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

double startOnce(const QString &program, const QString &documents)
{
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("STAVO_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    environment.insert(QStringLiteral("STAVO_DOCUMENTS_DIR"), documents);
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_startup: %s did not paint and exit: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        std::exit(2);
    }
    return clock.nsecsElapsed() / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 15;
    QTemporaryDir documents;
    QList<double> stavo;
    QList<double> baseline;
    // One warm-up each, so that both find the libraries in the page cache alike.
    startOnce(QStringLiteral(BASELINE_EXECUTABLE), documents.path());
    startOnce(QStringLiteral(STAVO_EXECUTABLE), documents.path());
    for (int i = 0; i < runs; ++i) {
        baseline << startOnce(QStringLiteral(BASELINE_EXECUTABLE), documents.path());
        stavo << startOnce(QStringLiteral(STAVO_EXECUTABLE), documents.path());
    }
    const double ratio = median(stavo) / median(baseline);
    QTextStream(stdout) << "start-up to first frame, median of " << runs << " runs\n"
                        << "  baseline Qt Widgets program: " << QString::number(median(baseline), 'f', 1) << " ms\n"
                        << "  stavo:                       " << QString::number(median(stavo), 'f', 1) << " ms\n"
                        << "  ratio:                       " << QString::number(ratio, 'f', 2) << " (goal: at most 1.5)\n";
    return 0;
}

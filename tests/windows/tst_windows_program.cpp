// The real stavo.exe on Windows (under Wine here), seen from the outside through the window
// manager's view of Windows: its window, the single instance, its exit codes.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <qt_windows.h>

#include <memory>
#include <vector>

namespace {

constexpr int windowWaitMs = 60000;

struct Found {
    DWORD pid = 0;
    std::vector<HWND> windows;
};

// The visible top-level windows titled "Stavo", of one process or (pid 0) of any.
std::vector<HWND> stavoWindows(DWORD pid = 0)
{
    Found found{pid, {}};
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto &found = *reinterpret_cast<Found *>(context);
            wchar_t title[16] = {};
            ::GetWindowTextW(window, title, 16);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (::IsWindowVisible(window) && QString::fromWCharArray(title) == QStringLiteral("Stavo")
                && (found.pid == 0 || owner == found.pid))
                found.windows.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

// The program with its own documents folder, which keys its single instance.
class Stavo {
public:
    explicit Stavo(const QString &documents)
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STAVO_DOCUMENTS_DIR"), documents);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~Stavo()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    void start() { process.start(QStringLiteral(STAVO_EXECUTABLE), {}); }

    HWND window(int waitMs = windowWaitMs)
    {
        QDeadlineTimer deadline(waitMs);
        while (!deadline.hasExpired() && process.state() != QProcess::NotRunning) {
            const auto windows = stavoWindows(DWORD(process.processId()));
            if (!windows.empty())
                return windows.front();
            QTest::qWait(100);
        }
        return nullptr;
    }

    QProcess process;
};

int exitCodeOf(QProcess &process)
{
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(windowWaitMs))
        return -2;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

class TestWindowsProgram : public QObject {
    Q_OBJECT

    QTemporaryDir _documents;

private Q_SLOTS:
    void startsShowsItsWindowAndEndsWithZero()
    {
        Stavo stavo(_documents.path());
        stavo.start();
        const auto window = stavo.window();
        QVERIFY2(window, "no window titled Stavo appeared");
        RECT frame{};
        QVERIFY(::GetWindowRect(window, &frame));
        QVERIFY2(frame.right - frame.left >= 1280, qPrintable(QString::number(frame.right - frame.left)));
        // Closed as the user closes it: the close box sends WM_CLOSE.
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        QCOMPARE(exitCodeOf(stavo.process), 0);
    }

    void secondStartBringsTheFirstForwardAndEndsWithOne()
    {
        Stavo first(_documents.path());
        first.start();
        const auto window = first.window();
        QVERIFY(window);
        ::ShowWindow(window, SW_MINIMIZE);
        QTRY_VERIFY(::IsIconic(window));

        Stavo second(_documents.path());
        second.start();
        QCOMPARE(exitCodeOf(second.process), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!::IsIconic(window), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(::GetForegroundWindow(), window, 10000);
        QCOMPARE(first.process.state(), QProcess::Running);
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        QCOMPARE(exitCodeOf(first.process), 0);
    }

    // Two starts at the same moment (a double click that the shell delivers twice): one window,
    // the other start ends with 1, in every round.
    void simultaneousStartsNeverGiveTwoWindows()
    {
        for (int round = 0; round < 10; ++round) {
            QTemporaryDir documents;
            Stavo a(documents.path());
            Stavo b(documents.path());
            a.start();
            b.start();
            QVERIFY(a.process.waitForStarted() && b.process.waitForStarted());
            // One of them ends with 1; the other shows its window.
            QTRY_VERIFY_WITH_TIMEOUT(a.process.state() == QProcess::NotRunning || b.process.state() == QProcess::NotRunning, windowWaitMs);
            auto &ended = a.process.state() == QProcess::NotRunning ? a : b;
            auto &running = &ended == &a ? b : a;
            QCOMPARE(exitCodeOf(ended.process), 1);
            const auto window = running.window();
            QVERIFY2(window, qPrintable(QStringLiteral("round %1: no window").arg(round)));
            QTest::qWait(500);
            QCOMPARE(stavoWindows().size(), size_t(1));
            ::PostMessageW(window, WM_CLOSE, 0, 0);
            QCOMPARE(exitCodeOf(running.process), 0);
        }
    }

    // Started from a console (cmd), the program attaches to it, so that what it writes to standard
    // error reaches the console. (Wine's C run-time cannot reopen the standard error of a program
    // that started without one, so the text itself does not get there under Wine: README.)
    void startedFromAConsoleAttachesToIt()
    {
        QTemporaryDir documents;
        QProcess console;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STAVO_DOCUMENTS_DIR"), documents.path());
        console.setProcessEnvironment(environment);
        console.start(QStringLiteral(CONSOLE_PARENT), {QDir::toNativeSeparators(QStringLiteral(STAVO_EXECUTABLE))});
        QVERIFY(console.waitForFinished(2 * windowWaitMs));
        const auto shown = QString::fromUtf8(console.readAllStandardOutput());
        QVERIFY2(shown.startsWith(QStringLiteral("attached: yes")), qPrintable(shown));
        // Closed once it had attached: a normal end.
        QCOMPARE(console.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestWindowsProgram)
#include "tst_windows_program.moc"

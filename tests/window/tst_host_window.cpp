// Starts the real `stavo` on the test's X display and checks its window from the outside, as the
// window manager and the user see it.

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

int field(const QString &text, const QString &name)
{
    const QRegularExpression pattern(QRegularExpression::escape(name) + QStringLiteral(":\\s*(-?\\d+)"));
    const auto match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The program under test, with its own documents folder (which keys the single-instance lock).
class Stavo {
public:
    explicit Stavo(const QString &documents, const QString &executable = qEnvironmentVariable("STAVO_EXECUTABLE"),
                   const QHash<QString, QString> &variables = {})
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STAVO_DOCUMENTS_DIR"), documents);
        for (auto it = variables.begin(); it != variables.end(); ++it)
            environment.insert(it.key(), it.value());
        process.setProcessEnvironment(environment);
        process.start(executable, {});
    }
    ~Stavo()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // The program's mapped top-level window, once it has one.
    QString window() const
    {
        for (int i = 0; i < 100; ++i) {
            const auto ids = run(QStringLiteral("xdotool"),
                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                  QString::number(process.processId()), QStringLiteral("--name"), QStringLiteral("^Stavo$")})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (!ids.isEmpty())
                return ids.first();
            QTest::qWait(100);
        }
        return {};
    }

    QProcess process;
};

QString windowState(const QString &window)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_STATE")});
}

} // namespace

class TestHostWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The program deletes stored tokens when it shows the login page: it must never meet the
    // keyring or the home folder of whoever runs the tests.
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("STAVO_IN_KEYRING_SESSION"), "not on a private session bus");
        const auto *account = getpwuid(getuid());
        QVERIFY(account);
        QVERIFY2(QDir(QDir::homePath()).canonicalPath() != QDir(QString::fromLocal8Bit(account->pw_dir)).canonicalPath(),
                 "HOME is the account's own home folder");
    }

    void windowTitleGeometryAndMinimumSize()
    {
        QTemporaryDir documents;
        Stavo stavo(documents.path());
        const auto window = stavo.window();
        QVERIFY2(!window.isEmpty(), "no window titled Stavo appeared");

        QTRY_VERIFY(run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_NORMAL_HINTS")})
                        .contains(QStringLiteral("minimum size: 1300 by 700")));
        // The outer frame (the window manager's decoration) at 10,10: the client's place on screen
        // less its place inside the frame.
        const auto frameAt = [&window](const char *axis) {
            const auto info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
            return field(info, QStringLiteral("Absolute upper-left ") + QLatin1String(axis))
                   - field(info, QStringLiteral("Relative upper-left ") + QLatin1String(axis));
        };
        QTRY_COMPARE(frameAt("X"), 10);
        QTRY_COMPARE(frameAt("Y"), 10);
        // Made at 1280 by 720; the minimum width of 1300 then widens it.
        const auto sized = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        QCOMPARE(field(sized, QStringLiteral("Height")), 720);
        QCOMPARE(field(sized, QStringLiteral("Width")), 1300);
        QCOMPARE(run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), window}).trimmed(), QStringLiteral("Stavo"));
        // The program's own icon, in the sizes task bars and switchers pick from.
        const auto icons = run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ICON")});
        QVERIFY2(icons.contains(QStringLiteral("Icon (16 x 16)")) && icons.contains(QStringLiteral("Icon (64 x 64)")), qPrintable(icons.left(200)));
    }

    void secondStartRestoresTheFirstAndExitsWithOne()
    {
        QTemporaryDir documents;
        Stavo first(documents.path());
        const auto window = first.window();
        QVERIFY(!window.isEmpty());

        // Asked again until it takes: the window manager ignores the request until it manages the window.
        QTRY_VERIFY((run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window}), windowState(window).contains(QStringLiteral("Iconic"))));

        Stavo second(documents.path());
        QVERIFY(second.process.waitForFinished(10000));
        QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process.exitCode(), 1);

        QTRY_VERIFY(windowState(window).contains(QStringLiteral("Normal")));
        QTRY_COMPARE(run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed(), window);
        QCOMPARE(first.process.state(), QProcess::Running);

        // Another documents folder is another instance.
        QTemporaryDir otherDocuments;
        Stavo other(otherDocuments.path());
        QVERIFY(!other.window().isEmpty());
    }

    void closingTheWindowExitsWithZero()
    {
        QTemporaryDir documents;
        Stavo stavo(documents.path());
        const auto window = stavo.window();
        QVERIFY(!window.isEmpty());
        run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")});
        QVERIFY(stavo.process.waitForFinished(10000));
        QCOMPARE(stavo.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(stavo.process.exitCode(), 0);
    }

    // A failure before the window exists is told in a message box as well as on standard error:
    // a program started from the desktop has no console.
    void startFailuresAreShownAndExitWithOne_data()
    {
        QTest::addColumn<QByteArray>("module");
        QTest::addColumn<bool>("lockFolderIsAFile");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("reason");
        const auto notLoaded = QStringLiteral("stavo: cannot load the application module");
        QTest::newRow("module missing") << QByteArray() << false << QString() << notLoaded;
        QTest::newRow("module not a library") << QByteArray("this is not a shared library") << false << QString() << notLoaded;
        QTest::newRow("module missing, no display") << QByteArray() << false << QStringLiteral("offscreen") << notLoaded;
        QTest::newRow("lock cannot be taken") << QByteArray() << true << QString() << QStringLiteral("stavo: cannot take the single-instance lock");
    }

    void startFailuresAreShownAndExitWithOne()
    {
        QFETCH(QByteArray, module);
        QFETCH(bool, lockFolderIsAFile);
        QFETCH(QString, platform);
        QFETCH(QString, reason);
        QTemporaryDir install;
        const auto executable = install.filePath(QStringLiteral("stavo"));
        QVERIFY(QFile::copy(qEnvironmentVariable("STAVO_EXECUTABLE"), executable));
        if (!module.isNull()) {
            QDir(install.path()).mkdir(QStringLiteral("data"));
            QFile file(install.filePath(QStringLiteral("data/app.so")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(module);
        }
        QHash<QString, QString> variables;
        if (!platform.isEmpty())
            variables.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (lockFolderIsAFile) {
            // The lock's name lives in the temporary folder; here that is a file.
            QFile file(install.filePath(QStringLiteral("not-a-folder")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            variables.insert(QStringLiteral("TMPDIR"), file.fileName());
        }
        QTemporaryDir documents;
        Stavo stavo(documents.path(), executable, variables);
        if (platform.isEmpty()) {
            const auto box = stavo.window();
            QVERIFY2(!box.isEmpty(), "no message box appeared");
            QVERIFY(stavo.process.state() != QProcess::NotRunning); // waits for the operator
            run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
            run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")});
        }
        QVERIFY(stavo.process.waitForFinished(10000));
        QCOMPARE(stavo.process.exitCode(), 1);
        const auto errors = QString::fromLocal8Bit(stavo.process.readAllStandardError());
        QVERIFY2(errors.contains(reason), qPrintable(errors));
    }
};

QTEST_GUILESS_MAIN(TestHostWindow)
#include "tst_host_window.moc"

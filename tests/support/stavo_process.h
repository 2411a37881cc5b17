#pragma once

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <csignal>

// Runs a program to its end and answers what it printed; `exitCode` is -1 when it crashed.
inline QString runProgram(const QString &program, const QStringList &arguments, int *exitCode = nullptr,
                          const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The real `stavo` in a window of the current display, driven through its accessibility tree as a
// screen reader drives it (atspi_driver.py: elements found by role and accessible name). With
// `ownSessionBus` it runs as a computer of its own would: its own session bus, keyring and
// accessibility bus (with_keyring.sh, with_atspi.sh), so two of them keep their tokens apart.
class StavoProcess {
public:
    explicit StavoProcess(QString label = QStringLiteral("stavo")) : _label(std::move(label)) {}
    ~StavoProcess() { stop(); }

    bool start(QProcessEnvironment environment, bool ownSessionBus = false)
    {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        _process.setProcessChannelMode(QProcess::ForwardedChannels);
        if (ownSessionBus) {
            environment.remove(QStringLiteral("STAVO_IN_KEYRING_SESSION"));
            const auto announce = QDir::temp().filePath(QStringLiteral("stavo-announce-%1-%2").arg(QCoreApplication::applicationPid()).arg(_label));
            QFile::remove(announce);
            _process.setProcessEnvironment(environment);
            // The process id stays through exec: the announced one is the program's.
            _process.start(QStringLiteral(STAVO_TEST_SUPPORT "/with_keyring.sh"),
                           {QStringLiteral(STAVO_TEST_SUPPORT "/with_atspi.sh"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("a11y=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' \\n') && "
                                           "printf '%s %s %s' \"$$\" \"$DBUS_SESSION_BUS_ADDRESS\" $a11y >\"$0.part\" && mv \"$0.part\" \"$0\" && exec \"$@\""),
                            announce, QStringLiteral(STAVO_EXECUTABLE)});
            if (!_process.waitForStarted())
                return false;
            QFile file(announce);
            for (int i = 0; i < 200 && !file.exists(); ++i)
                QTest::qWait(50);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const auto parts = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char(' '));
            file.remove();
            if (parts.size() != 3)
                return false;
            _pid = parts[0].toLongLong();
            _busAddress = parts[1];
            _accessibilityBus = parts[2];
        } else {
            _process.setProcessEnvironment(environment);
            _process.start(QStringLiteral(STAVO_EXECUTABLE), {});
            if (!_process.waitForStarted())
                return false;
            _pid = _process.processId();
        }
        for (int i = 0; i < 200 && window.isEmpty(); ++i) {
            window = runProgram(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                            QString::number(_pid), QStringLiteral("--name"), QStringLiteral("^Stavo$")})
                         .section(QLatin1Char('\n'), 0, 0)
                         .trimmed();
            if (window.isEmpty())
                QTest::qWait(100);
        }
        return !window.isEmpty();
    }

    void stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(_pid), SIGTERM);
        if (!_process.waitForFinished(15000))
            _process.kill();
        _process.waitForFinished(5000);
    }

    // Closes the window as its user does (the window manager's close, Alt+F4) and waits for the
    // program to end; false when it did not.
    bool close()
    {
        runProgram(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        runProgram(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")});
        return _process.waitForFinished(15000) && _process.exitStatus() == QProcess::NormalExit;
    }

    qint64 pid() const { return _pid; }

    // An environment that reaches the program's session bus and its accessibility bus (named
    // outright: the display's root window names only the last one started).
    QProcessEnvironment busEnvironment() const
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        if (!_busAddress.isEmpty()) {
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _busAddress);
            environment.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), _accessibilityBus);
        }
        return environment;
    }

    // Runs the accessibility driver on the program; true when the element was there (and handled).
    bool driver(const QStringList &arguments, QString *output = nullptr)
    {
        int exitCode = -1;
        const auto printed = runProgram(QStringLiteral("/usr/bin/python3"),
                                        QStringList{QStringLiteral(STAVO_TEST_SUPPORT "/atspi_driver.py"), QStringLiteral("--pid"), QString::number(_pid)}
                                            + arguments,
                                        &exitCode, busEnvironment());
        if (output)
            *output = printed;
        return exitCode == 0;
    }
    // `within`: only inside the showing element of that name (a card among cards alike).
    bool press(const QString &role, const QString &name, const QString &within = {}) { return driver(_look(QStringLiteral("press"), role, name, within)); }
    bool click(const QString &role, const QString &name, const QString &within = {}) { return driver(_look(QStringLiteral("click"), role, name, within)); }
    bool showing(const QString &role, const QString &name, const QString &within = {}) { return driver(_look(QStringLiteral("wait"), role, name, within)); }
    bool gone(const QString &role, const QString &name) { return driver({QStringLiteral("wait"), role, name, QStringLiteral("--gone")}); }
    bool type(const QString &role, const QString &name, const QString &text) { return driver({QStringLiteral("set"), role, name, text}); }
    QStringList names(const QString &role)
    {
        QString printed;
        driver({QStringLiteral("names"), role}, &printed);
        return printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString tree()
    {
        QString printed;
        driver({QStringLiteral("tree")}, &printed);
        return printed;
    }

    // A picture of the window as NAME.png when STAVO_SCREENSHOT_DIR is set.
    void screenshot(const QString &name)
    {
        const auto folder = qEnvironmentVariable("STAVO_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // Whatever is painted by now: the driver found the element, the next frame may still come.
        QTest::qWait(300);
        const auto picture = QGuiApplication::primaryScreen()->grabWindow(window.toULongLong());
        picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    QString window;

private:
    static QStringList _look(const QString &command, const QString &role, const QString &name, const QString &within)
    {
        QStringList arguments{command, role, name};
        if (!within.isEmpty())
            arguments << QStringLiteral("--within") << within;
        return arguments;
    }

    QString _label;
    QProcess _process;
    qint64 _pid = 0;
    QString _busAddress;
    QString _accessibilityBus;
};

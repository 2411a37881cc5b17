// A whole event day, driven as a person would through the accessibility tree of two real `stavo`
// programs on one display: a hall (a venue selected) and the Speaker Ready Room (none), each with
// its own documents folder, desktop, session bus and keyring, against the development servers.
// Each step is checked on what the windows show and on what lands on disk. The figures of the run
// are printed at the end; STAVO_SCREENSHOT_DIR keeps a picture of both windows at each step.

#include "nv_app_config/app_config_service.h"
#include "support/app_registry.h"
#include "support/dev_servers.h"
#include "support/file_sha256.h"
#include "support/redirect_port.h"
#include "support/stavo_process.h"
#include "support/test_desktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr auto eventCode = "DEMO2026";
const auto button = QStringLiteral("push button");
const auto label = QStringLiteral("label");

} // namespace

class TestEventDay : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;
    TestDesktop _desktop;
    QTemporaryDir _hallDocuments;
    QTemporaryDir _roomDocuments;
    StavoProcess _hall{QStringLiteral("hall")};
    StavoProcess _room{QStringLiteral("room")};
    int _step = 0;
    QStringList _figures;

    // A documents folder whose settings name these servers (the shipped ones name the default
    // ports) and a sign-in redirect of its own.
    void prepareDocuments(const QString &folder)
    {
        AppRegistry registry(folder);
        const auto config = locate<AppConfigService>();
        runTask(config->write(QStringLiteral("appBucketPrefix"), _servers->info["appBucketPrefix"]));
        useFreeRedirectPort(*config);
    }

    bool startProgram(StavoProcess &program, const QString &documents)
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STAVO_DOCUMENTS_DIR"), documents);
        _desktop.addTo(environment);
        return program.start(environment, true);
    }

    void screenshots(const QString &name)
    {
        ++_step;
        const auto prefix = QStringLiteral("event_day_%1_%2_").arg(_step, 2, 10, QLatin1Char('0')).arg(name);
        _hall.screenshot(prefix + QStringLiteral("hall"));
        _room.screenshot(prefix + QStringLiteral("srr"));
    }

    // The program's tokens in its keyring.
    QString storedTokens(StavoProcess &program)
    {
        return runProgram(QStringLiteral("secret-tool"), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("server"), QStringLiteral("Stavo")},
                          nullptr, program.busEnvironment());
    }

    // The event ID typed, "Login", and the browser signs in at the identity provider: the welcome
    // text shows and the tokens are in the program's keyring.
    void signIn(StavoProcess &program)
    {
        QVERIFY(storedTokens(program).isEmpty());
        QVERIFY2(program.type(QStringLiteral("text"), QStringLiteral("Event ID"), QLatin1String(eventCode)), qPrintable(program.tree()));
        QVERIFY(program.press(button, QStringLiteral("confirm")));
        QVERIFY2(program.press(button, QStringLiteral("Login")), qPrintable(program.tree()));
        QVERIFY2(program.showing(label, QStringLiteral("Welcome to ") + QLatin1String(eventCode)), qPrintable(program.tree()));
        QTRY_VERIFY_WITH_TIMEOUT(storedTokens(program).contains(QStringLiteral("secret")), 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
        QVERIFY(_desktop.useTestBrowser(QStringLiteral(STAVO_TEST_SUPPORT "/headless_chromium.sh")));
        prepareDocuments(_hallDocuments.path());
        prepareDocuments(_roomDocuments.path());
        QVERIFY2(startProgram(_hall, _hallDocuments.path()), "the hall's window did not appear");
        QVERIFY2(startProgram(_room, _roomDocuments.path()), "the Speaker Ready Room's window did not appear");
        // Side by side, as on two screens (the display is wide enough for both).
        runProgram(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), _hall.window, QStringLiteral("0"), QStringLiteral("0")});
        runProgram(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), _room.window, QStringLiteral("1320"), QStringLiteral("0")});
    }

    void cleanupTestCase()
    {
        _hall.stop();
        _room.stop();
        _desktop.endBrowsers();
        for (const auto &figure : std::as_const(_figures))
            qInfo().noquote() << figure;
        _servers.reset();
    }

    void bothSignIn()
    {
        signIn(_hall);
        if (QTest::currentTestFailed())
            return;
        signIn(_room);
        screenshots(QStringLiteral("signed_in"));
        qInfo().noquote() << _hall.tree();
    }
};

QTEST_MAIN(TestEventDay)
#include "tst_event_day.moc"

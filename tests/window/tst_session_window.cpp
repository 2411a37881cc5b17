// The session room of the real `stavo` in a real window, against the development servers, driven
// through the accessibility tree as a screen reader drives it (tests/support/atspi_driver.py): the
// 2,000-session event, date, venue, session, topic, "Play" and "Open folder" opened by the desktop's
// default application (a recording opener of this test's own), the message over the page, the
// three resets. STAVO_SCREENSHOT_DIR keeps a picture of each screen.

#include "support/dev_servers.h"
#include "support/file_sha256.h"
#include "support/http_get.h"
#include "support/run_task.h"
#include "support/stavo_process.h"
#include "support/stored_sign_in.h"
#include "support/test_desktop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr auto eventCode = "DEMO2000";
// The first session of the first date in the first venue, and its second topic: one file and a
// note for the operator.
constexpr auto dateText = "2026-06-01";
constexpr auto venueText = "Room 01";
constexpr auto sessionCode = "DEMO2000-S0001";
constexpr auto topicName = "Structural heart: talk 2";
constexpr auto topicFile = "/stavo/synthetic/400000-DEMO2000-T00002.bin";

QStringList lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestSessionWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;
    QTemporaryDir _documents;
    TestDesktop _desktop;
    QString _opened;
    StavoProcess _stavo;

    bool press(const QString &role, const QString &name) { return _stavo.press(role, name); }
    bool showing(const QString &role, const QString &name) { return _stavo.showing(role, name); }
    bool gone(const QString &role, const QString &name) { return _stavo.gone(role, name); }
    void screenshot(const QString &name) { _stavo.screenshot(QStringLiteral("session_window_") + name); }

    // The desktop's default application for files and folders is a script that records what it
    // was asked to open, one path a line.
    void installRecordingOpener()
    {
        _opened = _desktop.path(QStringLiteral("opened.txt"));
        const auto script = _desktop.path(QStringLiteral("record-open.sh"));
        QFile opener(script);
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"$STAVO_OPENED_LOG\"\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QVERIFY(_desktop.setDefault(QStringLiteral("stavo-test-opener"), script.toLocal8Bit() + " %f",
                                    {QStringLiteral("application/pdf"), QStringLiteral("application/octet-stream"), QStringLiteral("inode/directory")}));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("STAVO_IN_KEYRING_SESSION"), "not on a private session bus");
        QVERIFY2(qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), "no accessibility bus (with_atspi.sh)");
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
        installRecordingOpener();
        storeSignIn(*_servers, _documents.path(), QString::fromLatin1(eventCode));

        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STAVO_DOCUMENTS_DIR"), _documents.path());
        _desktop.addTo(environment);
        environment.insert(QStringLiteral("STAVO_OPENED_LOG"), _opened);
        QVERIFY2(_stavo.start(environment), "no window titled Stavo appeared");
    }

    void cleanupTestCase()
    {
        _stavo.stop();
        _servers.reset();
    }

    void dateVenueSessionTopicAndPlay()
    {
        const auto button = QStringLiteral("push button");
        QVERIFY(press(button, QStringLiteral("Session Room")));
        QVERIFY(showing(button, QLatin1String(dateText)));
        screenshot(QStringLiteral("1_dates"));
        QVERIFY(press(button, QLatin1String(dateText)));

        QVERIFY(showing(button, QLatin1String(venueText)));
        QVERIFY(showing(button, QStringLiteral("Reset Date")));
        screenshot(QStringLiteral("2_venues"));
        QVERIFY(press(button, QLatin1String(venueText)));

        QVERIFY(showing(button, QLatin1String(sessionCode)));
        QVERIFY(showing(button, QStringLiteral("Reset Venue")));
        screenshot(QStringLiteral("3_sessions"));
        QVERIFY(press(button, QLatin1String(sessionCode)));

        QVERIFY(showing(button, QLatin1String(topicName)));
        QVERIFY(showing(button, QStringLiteral("Reset Session")));
        QVERIFY(showing(button, QStringLiteral("Open folder")));
        screenshot(QStringLiteral("4_session"));
        QVERIFY(press(button, QLatin1String(topicName)));

        // The topic panel: the operator's note, the file once downloaded, "Play".
        QVERIFY(showing(QStringLiteral("label"), QStringLiteral("Clicker on the lectern")));
        QVERIFY(showing(QStringLiteral("label"), QStringLiteral("Downloaded")));
        screenshot(QStringLiteral("5_topic"));
        QVERIFY(press(button, QStringLiteral("Play")));

        // The desktop's application was handed the downloaded copy: in the session's folder under
        // the documents folder, with the bytes of the stored object.
        QTRY_COMPARE_WITH_TIMEOUT(lines(_opened).size(), 1, 15000);
        const auto played = lines(_opened).constFirst();
        const auto sessionFolder = QDir(_documents.path()).filePath(QStringLiteral("stavo/") + QLatin1String(sessionCode));
        QCOMPARE(QFileInfo(played).absolutePath(), sessionFolder);
        const auto stored = getBody(_servers->address("objectStore") + QLatin1String(topicFile));
        QCOMPARE(stored.size(), 400000);
        QCOMPARE(fileSha256(played), QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex());

        // "Open folder": the session's folder, handed over as a folder.
        QVERIFY(press(button, QStringLiteral("Open folder")));
        QTRY_COMPARE_WITH_TIMEOUT(lines(_opened).size(), 2, 15000);
        QCOMPARE(QDir(lines(_opened).at(1)).canonicalPath(), QDir(sessionFolder).canonicalPath());
    }

    void messageOverThePage()
    {
        // The event API refuses the reload: the failure shows over the page, then goes by itself.
        _servers->admin("fail", {{"path", "/sessions/ls1"}, {"status", 503}});
        QVERIFY(press(QStringLiteral("push button"), QStringLiteral("Reload sessions")));
        QVERIFY(showing(QStringLiteral("label"), QStringLiteral("~status 503 from GET")));
        screenshot(QStringLiteral("6_message"));
        _servers->admin("fail", {{"path", "/sessions/ls1"}, {"status", 0}});
        QVERIFY(_stavo.driver({QStringLiteral("--timeout"), QStringLiteral("15"), QStringLiteral("wait"), QStringLiteral("label"),
                        QStringLiteral("~status 503 from GET"), QStringLiteral("--gone")}));
    }

    void resetsStepBack()
    {
        const auto button = QStringLiteral("push button");
        QVERIFY(press(button, QStringLiteral("Reset Session")));
        QVERIFY(showing(button, QLatin1String(sessionCode)));
        QVERIFY(gone(button, QStringLiteral("Reset Session")));
        QVERIFY(gone(button, QStringLiteral("Open folder")));

        QVERIFY(press(button, QStringLiteral("Reset Venue")));
        QVERIFY(showing(button, QLatin1String(venueText)));
        QVERIFY(gone(button, QStringLiteral("Reset Venue")));
        QVERIFY(showing(button, QStringLiteral("Reset Date")));

        QVERIFY(press(button, QStringLiteral("Reset Date")));
        QVERIFY(showing(button, QLatin1String(dateText)));
        QVERIFY(gone(button, QStringLiteral("Reset Date")));
        screenshot(QStringLiteral("7_dates_again"));
    }
};

QTEST_MAIN(TestSessionWindow)
#include "tst_session_window.moc"

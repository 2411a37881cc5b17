// A whole event day, driven as a person would through the accessibility tree of two real `stavo`
// programs on one display: a hall (a venue selected) and the Speaker Ready Room (none), each with
// its own documents folder, desktop, session bus and keyring, against the development servers.
// Each step is checked on what the windows show and on what lands on disk. The figures of the run
// are printed at the end; STAVO_SCREENSHOT_DIR keeps a picture of both windows at each step.

#include "nv_app_config/app_config_service.h"
#include "support/app_registry.h"
#include "support/dev_servers.h"
#include "support/file_sha256.h"
#include "support/http_get.h"
#include "support/redirect_port.h"
#include "support/stavo_process.h"
#include "support/test_desktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

namespace {

constexpr auto eventCode = "DEMO2026";
// The hall: the first date, its venue "Auditorium", the session there and its second topic, whose
// speaker (code 1002) has not answered the consent questions yet.
constexpr auto dateText = "2026-05-04";
constexpr auto venueText = "Auditorium";
constexpr auto sessionId = "s4";
constexpr auto sessionCode = "DEMO2026-S04";
constexpr auto topicId = "DEMO2026-T014";
constexpr auto topicName = "Arrhythmia: case 2";
constexpr auto speakerCode = "1002";
const auto button = QStringLiteral("push button");
const auto label = QStringLiteral("label");

// The timer display page in a headless Chromium, read through the browser's remote debugging
// protocol.
class TimerDisplay {
public:
    ~TimerDisplay()
    {
        if (_socket.state() != QAbstractSocket::UnconnectedState)
            _socket.close();
    }

    bool isOpen() const { return _socket.state() == QAbstractSocket::ConnectedState; }

    // Starts the test browser on `address`; its profile is the last line of `browsers`.
    bool open(const QString &browser, const QString &browsers, const QString &address)
    {
        QProcess start;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STAVO_BROWSER_PIDS"), browsers);
        start.setProcessEnvironment(environment);
        start.start(browser, {address, QStringLiteral("--remote-debugging-port=0")});
        if (!start.waitForFinished(10000) || start.exitCode() != 0)
            return false;
        QFile list(browsers);
        if (!list.open(QIODevice::ReadOnly))
            return false;
        const auto profile = QString::fromLocal8Bit(list.readAll().trimmed().split('\n').last().split(' ').value(1));
        QFile active(QDir(profile).filePath(QStringLiteral("DevToolsActivePort")));
        for (int i = 0; i < 200 && !active.exists(); ++i)
            QTest::qWait(50);
        QTest::qWait(100);
        if (!active.open(QIODevice::ReadOnly))
            return false;
        const auto port = QString::fromLatin1(active.readLine().trimmed());
        Json pages;
        for (int i = 0; i < 100; ++i) {
            pages = Json::parse(getBody(QStringLiteral("http://127.0.0.1:%1/json").arg(port)).toStdString(), nullptr, false);
            if (pages.is_array() && !pages.empty())
                break;
            QTest::qWait(100);
        }
        QString target;
        for (const auto &page : pages.is_array() ? pages : Json::array())
            if (page.value("type", std::string()) == "page")
                target = QString::fromStdString(page.value("webSocketDebuggerUrl", std::string()));
        if (target.isEmpty())
            return false;
        QObject::connect(&_socket, &QWebSocket::textMessageReceived, &_socket, [this](const QString &message) {
            const auto json = Json::parse(message.toStdString(), nullptr, false);
            if (json.is_object() && json.contains("id"))
                _answers[json["id"].get<int>()] = json;
        });
        _socket.open(QUrl(target));
        QDeadlineTimer deadline(10000);
        while (!isOpen() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        return isOpen();
    }

    // The value of a script run in the page (null when it did not answer).
    Json evaluate(const QString &expression)
    {
        const int id = ++_next;
        const Json call{{"id", id}, {"method", "Runtime.evaluate"}, {"params", {{"expression", expression.toStdString()}, {"returnByValue", true}}}};
        _socket.sendTextMessage(QString::fromStdString(call.dump()));
        QDeadlineTimer deadline(5000);
        while (!_answers.contains(id) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        const auto answer = _answers.take(id);
        return answer.is_object() ? answer["result"]["result"].value("value", Json()) : Json();
    }

    // The text of the page's element `id` ("clock", "phase").
    QString state(const char *id)
    {
        const auto value = evaluate(QStringLiteral("document.getElementById('%1').textContent").arg(QLatin1String(id)));
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
    }
    bool blinking() { return evaluate(QStringLiteral("document.body.classList.contains('blinking')")) == Json(true); }
    // The page has its room and listens: the socket connected.
    bool joined() { return evaluate(QStringLiteral("typeof socket !== 'undefined' && socket.connected")) == Json(true); }

private:
    QWebSocket _socket;
    QMap<int, Json> _answers;
    int _next = 0;
};

QString text(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// The file names of a folder, sorted.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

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
    QString _token;
    QTemporaryDir _uploads;
    TimerDisplay _timer;

    // A record list of the event API, as the program reads it.
    Json api(const QString &path)
    {
        QNetworkAccessManager http;
        QNetworkRequest request(QUrl(_servers->address("api") + QStringLiteral("/api") + path));
        request.setRawHeader("Authorization", "Bearer " + _token.toLatin1());
        std::unique_ptr<QNetworkReply> reply(http.get(request));
        QDeadlineTimer deadline(10000);
        while (!reply->isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        const auto answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
        return answer.is_object() ? answer.value("data", Json::array()) : Json::array();
    }

    QString writeUpload(const QString &name, int size)
    {
        QFile file(_uploads.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(name.toUtf8().repeated(size / name.size() + 1).left(size));
        return file.fileName();
    }

    // From the upload's last byte at the store to the hall's finished copy, less the hall's own
    // transfer: how long the hall took to learn of the file and to start and finish its copy.
    QString lateness(const QString &name, const QString &copy)
    {
        qint64 putDone = 0, getAt = 0, getDone = 0;
        for (const auto &request : _servers->admin("requests").value("requests", Json::array())) {
            if (!QUrl::fromPercentEncoding(text(request["path"]).toUtf8()).endsWith(name))
                continue;
            if (text(request["method"]) == QStringLiteral("PUT") && request.value("status", 0) == 200)
                putDone = request.value("done", qint64(0));
            if (text(request["method"]) == QStringLiteral("GET") && request.value("status", 0) == 200 && !getAt) {
                getAt = request.value("at", qint64(0));
                getDone = request.value("done", qint64(0));
            }
        }
        if (!putDone || !getAt)
            return QStringLiteral("upload to hall: not measured (the store's log has no PUT and GET of %1)").arg(name);
        const auto finished = QFileInfo(copy).lastModified().toMSecsSinceEpoch();
        return QStringLiteral("upload to hall: %1 ms from the upload's last byte to the hall's finished copy, less the hall's own transfer of %2 ms "
                              "(the hall asked %3 ms after the upload ended)")
            .arg(finished - putDone - (getDone - getAt))
            .arg(getDone - getAt)
            .arg(getAt - putDone);
    }

    // The Speaker Ready Room uploads `path` for the topic, through the file dialog.
    void uploadFromRoom(const QString &path)
    {
        QVERIFY(_room.showing(button, QStringLiteral("Upload file"), QLatin1String(topicId)));
        // A click, not the press action: the file dialog's own loop would hold the action's answer.
        QVERIFY(_room.click(button, QStringLiteral("Upload file"), QLatin1String(topicId)));
        QVERIFY2(_room.type(QStringLiteral("text"), QStringLiteral("File name:"), path), qPrintable(_room.tree()));
        screenshots(QStringLiteral("file_dialog"));
        QVERIFY(_room.press(button, QStringLiteral("Open")));
        QVERIFY2(_room.showing(label, QStringLiteral("Upload success, you can close this dialog")), qPrintable(_room.tree()));
        screenshots(QStringLiteral("uploaded"));
        QVERIFY2(_room.press(button, QStringLiteral("Close")), qPrintable(_room.tree()));
    }

    // Every copy the hall should hold is there, with the stored bytes; answers the path of the one
    // of `upload`, which has its bytes too (empty when it is missing).
    QString copyOf(const QMap<QString, QString> &expected, const QString &upload)
    {
        QStringList copies;
        for (const auto &copy : expected.keys())
            if (copy.endsWith(QFileInfo(upload).fileName()))
                copies << QDir(sessionFolder()).filePath(copy);
        checkCopies(expected);
        if (QTest::currentTestFailed() || copies.size() != 1 || fileSha256(copies[0]) != fileSha256(upload))
            return {};
        return copies[0];
    }

    QString sessionFolder() const { return QDir(_hallDocuments.path()).filePath(QStringLiteral("stavo/") + QLatin1String(sessionCode)); }

    // The copies the hall should hold of its session: the active files of its active topics, by
    // the name the store gave them (the session's folder is their first segment).
    QMap<QString, QString> expectedCopies()
    {
        QMap<QString, QString> copies;
        const auto sessions = api(QStringLiteral("/sessions/") + QLatin1String(sessionId));
        if (sessions.empty())
            return copies;
        for (const auto &topic : sessions[0].value("populateTopics", Json::array())) {
            if (!topic.value("active", false))
                continue;
            for (const auto &file : topic.value("files", Json::array()))
                if (file.value("active", false) && !file.value("deleted", false))
                    copies.insert(QFileInfo(text(file["name"])).fileName(), text(file["fullpath"]));
        }
        return copies;
    }

    // Every expected copy is in the session's folder with the bytes of the stored object.
    void checkCopies(const QMap<QString, QString> &expected)
    {
        QTRY_COMPARE_WITH_TIMEOUT(filesIn(sessionFolder()), QStringList(expected.keys()), 30000);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const auto stored = getBody(it.value());
            QVERIFY2(!stored.isEmpty(), qPrintable(it.value()));
            QCOMPARE(fileSha256(QDir(sessionFolder()).filePath(it.key())), QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex());
        }
    }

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
        // And the whole display, both windows side by side.
        if (!qEnvironmentVariableIsEmpty("STAVO_SCREENSHOT_DIR"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(qEnvironmentVariable("STAVO_SCREENSHOT_DIR")).filePath(prefix + QStringLiteral("display.png")));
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
        _token = _servers->accessToken();
        signIn(_hall);
        if (QTest::currentTestFailed())
            return;
        signIn(_room);
        screenshots(QStringLiteral("signed_in"));
    }

    // The hall picks the date, its venue, the session and the topic: every file of the session is
    // downloaded. The Speaker Ready Room picks the date only: no venue makes it the Speaker Ready Room.
    void hallTakesUpItsSession()
    {
        QVERIFY(_hall.press(button, QStringLiteral("Session Room")));
        QVERIFY(_hall.press(button, QLatin1String(dateText)));
        QVERIFY(_hall.press(button, QLatin1String(venueText)));
        QVERIFY(_hall.press(button, QLatin1String(sessionCode)));
        QVERIFY(_hall.press(button, QLatin1String(topicName)));
        QVERIFY(_room.press(button, QStringLiteral("Session Room")));
        QVERIFY(_room.press(button, QLatin1String(dateText)));
        QVERIFY2(_hall.showing(label, QStringLiteral("Downloaded")), qPrintable(_hall.tree()));
        const auto expected = expectedCopies();
        QVERIFY(expected.size() >= 2);
        checkCopies(expected);
        screenshots(QStringLiteral("session"));
    }

    // The Speaker Ready Room finds the speaker, records the consent, uploads a new version of the
    // talk and leaves a note: the hall shows both and holds the copy, untouched.
    void speakerReadyRoomUploadsAndTheHallFollows()
    {
        QVERIFY(_room.press(button, QStringLiteral("Upload Presentation")));
        QVERIFY2(_room.type(QStringLiteral("text"), QStringLiteral("Code/ First Name/ Last Name"), QLatin1String(speakerCode)), qPrintable(_room.tree()));
        QVERIFY2(_room.press(button, QStringLiteral("Search")), qPrintable(_room.tree()));
        QVERIFY2(_room.click(label, QStringLiteral("~") + QLatin1String(speakerCode)), qPrintable(_room.tree()));
        const auto card = QLatin1String(topicId);
        QVERIFY2(_room.press(button, QStringLiteral("Yes"), card), qPrintable(_room.tree()));
        QVERIFY2(_room.press(button, QStringLiteral("Agree"), card), qPrintable(_room.tree()));
        QVERIFY2(_room.showing(label, QStringLiteral("Agree"), card), qPrintable(_room.tree()));
        screenshots(QStringLiteral("consent"));

        // A click, not the press action: the file dialog's own loop would hold the action's answer.
        const auto upload = writeUpload(QStringLiteral("Arrhythmia case 2 (v2).pdf"), 3 * 1024 * 1024);
        _servers->admin("requests", {{"clear", true}});
        uploadFromRoom(upload);
        if (QTest::currentTestFailed())
            return;

        // The hall lists the new file and holds its copy, with the uploaded bytes.
        const auto name = QFileInfo(upload).fileName();
        QVERIFY2(_hall.showing(label, QStringLiteral("~") + name), qPrintable(_hall.tree()));
        const auto expected = expectedCopies();
        const auto copy = copyOf(expected, upload);
        QVERIFY(!copy.isEmpty());
        _figures << lateness(name, copy);

        // The note, written in the Speaker Ready Room, read in the hall.
        const auto note = QStringLiteral("Speaker brings a clicker; video on slide 7 <b>needs sound</b>");
        QVERIFY(_room.click(label, QStringLiteral("Note"), card));
        QVERIFY2(_room.type(QStringLiteral("text"), QStringLiteral("note"), note), qPrintable(_room.tree()));
        QVERIFY(_room.press(button, QStringLiteral("Save")));
        QVERIFY2(_hall.showing(label, note), qPrintable(_hall.tree()));
        screenshots(QStringLiteral("note"));
    }

    // The hall writes to the Speaker Ready Room and gets an answer; the Speaker Ready Room
    // broadcasts. Unread counts on both sides.
    void chatBothWaysAndBroadcast()
    {
        // The session room starts at the dates again.
        QVERIFY(_room.press(button, QStringLiteral("Session Room")));
        QVERIFY(_room.press(button, QLatin1String(dateText)));
        QVERIFY2(_room.showing(label, QStringLiteral("SRR Message (0)")), qPrintable(_room.tree()));

        const auto question = QStringLiteral("Auditorium: is the v2 deck the one to show? <i>asap</i>");
        QVERIFY(_hall.type(QStringLiteral("text"), QStringLiteral("Message"), question));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(_hall.press(button, QStringLiteral("Send")));
        QVERIFY2(_room.showing(label, QStringLiteral("SRR Message (1)")), qPrintable(_room.tree()));
        const auto toRoom = clock.elapsed();
        QVERIFY2(_room.showing(label, question), qPrintable(_room.tree()));
        screenshots(QStringLiteral("chat_unread"));

        QVERIFY(_room.press(button, QStringLiteral("Messages from Auditorium")));
        const auto answer = QStringLiteral("Yes, v2. The speaker is on her way.");
        QVERIFY2(_room.type(QStringLiteral("text"), QStringLiteral("Message"), answer), qPrintable(_room.tree()));
        clock.restart();
        QVERIFY(_room.press(button, QStringLiteral("Send")));
        QVERIFY2(_hall.showing(label, answer), qPrintable(_hall.tree()));
        const auto toHall = clock.elapsed();
        // Read on both sides once the conversation is open.
        QVERIFY2(_room.showing(button, QStringLiteral("SRR message (0)")), qPrintable(_room.tree()));
        screenshots(QStringLiteral("chat_answer"));
        _figures << QStringLiteral("chat: hall to Speaker Ready Room %1 ms, back %2 ms (Send pressed to the text showing in the other window, "
                                   "read through the accessibility tree every 100 ms)")
                        .arg(toRoom)
                        .arg(toHall);

        const auto notice = QStringLiteral("All halls: coffee break extended by 10 minutes.");
        // Every room is ticked as the page opens: cleared, then the hall's ticked alone.
        QVERIFY(_room.press(button, QStringLiteral("Broadcast")));
        QVERIFY(_room.press(button, QStringLiteral("Clear")));
        QVERIFY(_room.press(QStringLiteral("check box"), QLatin1String(venueText)));
        QVERIFY(_room.type(QStringLiteral("text"), QStringLiteral("Message"), notice));
        QVERIFY2(_room.press(button, QStringLiteral("Send")), qPrintable(_room.tree()));
        QVERIFY2(_hall.showing(label, notice), qPrintable(_hall.tree()));
        screenshots(QStringLiteral("broadcast"));
    }

    // Each timer button of the hall reaches the timer display of its room.
    void timerButtonsReachTheDisplay_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<bool>("blinking");
        QTest::newRow("Reset") << QStringLiteral("Reset") << QStringLiteral("paused") << QStringLiteral("12:00") << false;
        QTest::newRow("Start") << QStringLiteral("Start") << QStringLiteral("presentation") << QString() << false;
        QTest::newRow("Pause") << QStringLiteral("Pause") << QStringLiteral("paused") << QString() << false;
        QTest::newRow("Resume") << QStringLiteral("Resume") << QStringLiteral("presentation") << QString() << false;
        QTest::newRow("Blink") << QStringLiteral("Blink") << QStringLiteral("presentation") << QString() << true;
        QTest::newRow("Unblink") << QStringLiteral("Unblink") << QStringLiteral("presentation") << QString() << false;
    }

    void timerButtonsReachTheDisplay()
    {
        QFETCH(QString, action);
        QFETCH(QString, phase);
        QFETCH(QString, clock);
        QFETCH(bool, blinking);
        if (!_timer.isOpen()) {
            QVERIFY(_timer.open(QStringLiteral(STAVO_TEST_SUPPORT "/headless_chromium.sh"), _desktop.browsers,
                                _servers->address("api") + QStringLiteral("/timer?room=") + QLatin1String(venueText)));
            QTRY_VERIFY_WITH_TIMEOUT(_timer.joined(), 15000);
        }
        QVERIFY(_hall.press(button, action));
        QTRY_COMPARE_WITH_TIMEOUT(_timer.state("phase"), phase, 10000);
        if (!clock.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(_timer.state("clock"), clock, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(_timer.blinking(), blinking, 10000);
        if (action == QStringLiteral("Blink"))
            screenshots(QStringLiteral("timer_blink"));
    }

    // The main socket server goes away and comes back: both programs reconnect, the hall rejoins
    // its room, and a file uploaded while the hall was cut off still reaches its disk.
    void mainSocketServerRestartsMidDay()
    {
        const auto roomsBefore = _servers->admin("sockets/rooms").value("main", Json::object());
        QVERIFY2(roomsBefore.value(venueText, 0) >= 1, roomsBefore.dump().c_str());
        QVERIFY2(roomsBefore.value("Speaker Ready Room", 0) >= 1, roomsBefore.dump().c_str());
        QVERIFY(_room.press(button, QStringLiteral("Upload Presentation")));
        if (!_room.driver({QStringLiteral("--timeout"), QStringLiteral("3"), QStringLiteral("wait"), button, QStringLiteral("Upload file"), QStringLiteral("--within"),
                           QLatin1String(topicId)})) {
            QVERIFY(_room.type(QStringLiteral("text"), QStringLiteral("Code/ First Name/ Last Name"), QLatin1String(speakerCode)));
            QVERIFY(_room.press(button, QStringLiteral("Search")));
            QVERIFY(_room.click(label, QStringLiteral("~") + QLatin1String(speakerCode)));
        }

        QNetworkAccessManager http;
        std::unique_ptr<QNetworkReply> restart(http.post(_servers->adminRequest("sockets/restart"), QByteArrayLiteral("{\"downMilliseconds\": 12000, \"server\": \"main\"}")));
        QTRY_VERIFY_WITH_TIMEOUT(_servers->admin("sockets/rooms").value("main", Json::object()).empty(), 5000);

        const auto upload = writeUpload(QStringLiteral("Arrhythmia case 2 (v3, while cut off).pdf"), 1024 * 1024);
        uploadFromRoom(upload);
        if (QTest::currentTestFailed())
            return;
        screenshots(QStringLiteral("cut_off"));
        QTRY_VERIFY_WITH_TIMEOUT(restart->isFinished(), 30000);
        QElapsedTimer back;
        back.start();
        const auto members = [this](const char *room) { return _servers->admin("sockets/rooms").value("main", Json::object()).value(room, 0); };
        QTRY_VERIFY2_WITH_TIMEOUT(members(venueText) >= 1, _servers->admin("sockets/rooms").dump().c_str(), 30000);
        _figures << QStringLiteral("reconnection: the hall back in its room %1 ms after the main socket server listened again (rooms polled every 50 ms)")
                        .arg(back.elapsed());
        // The Speaker Ready Room is back too: in its room once its session room shows again (away
        // from it, on the speaker page, it is in no room).
        // The session room starts at the dates: the date picked, it is in its room again.
        QVERIFY(_room.press(button, QStringLiteral("Session Room")));
        QVERIFY(_room.press(button, QLatin1String(dateText)));
        QTRY_VERIFY2_WITH_TIMEOUT(members("Speaker Ready Room") >= 1, _servers->admin("sockets/rooms").dump().c_str(), 30000);

        QVERIFY2(_hall.driver({QStringLiteral("--timeout"), QStringLiteral("60"), QStringLiteral("wait"), label, QStringLiteral("~") + QFileInfo(upload).fileName()}),
                 qPrintable(_hall.tree()));
        QVERIFY(!copyOf(expectedCopies(), upload).isEmpty());
        screenshots(QStringLiteral("after_restart"));
    }

    // Logout on both: the sign-in screen again and no token left in either keyring.
    void bothLogOut()
    {
        for (auto *program : {&_hall, &_room}) {
            QVERIFY(program->press(button, QStringLiteral("Logout")));
            QVERIFY2(program->showing(button, QStringLiteral("Login")), qPrintable(program->tree()));
            QTRY_VERIFY_WITH_TIMEOUT(storedTokens(*program).isEmpty(), 10000);
        }
        screenshots(QStringLiteral("logged_out"));
    }
};

QTEST_MAIN(TestEventDay)
#include "tst_event_day.moc"

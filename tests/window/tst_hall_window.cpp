// A computer set up as a hall, with the real `stavo` in a real window against the development
// servers, driven through the accessibility tree (tests/support/atspi_driver.py): the hall is chosen
// in the session room, the program is left, and the next start comes back to the hall's venue on its
// day by itself and fetches every file of that day, one of them refused twice by the object store.
// STAVO_SCREENSHOT_DIR keeps a picture of the room after the restart.

#include "core/models/session.h"
#include "support/dev_servers.h"
#include "support/file_sha256.h"
#include "support/http_get.h"
#include "support/run_task.h"
#include "support/stavo_process.h"
#include "support/stored_sign_in.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr auto eventCode = "DEMO2026";
// Hall A holds sessions on the event's first day only; the event lies in the past, so the hall
// shows that day with a note.
constexpr auto venueId = "v1";
constexpr auto venueName = "Hall A";
constexpr auto dayText = "2026-05-04";
constexpr auto firstSession = "DEMO2026-S01";

struct HallFile {
    QString name;     // the object name, also the copy's path under <documents>/stavo
    QString address;  // where the object store serves it
    QByteArray sha256; // of the stored object
};

} // namespace

class TestHallWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;
    QTemporaryDir _documents;
    QStringList _sessionCodes;
    QList<HallFile> _files;
    std::unique_ptr<StavoProcess> _stavo;

    void screenshot(const QString &name) { _stavo->screenshot(QStringLiteral("hall_window_") + name); }

    // Every active file of the hall's sessions on its day, as the event API serves them, with the
    // stored objects' digests.
    void readHallFiles()
    {
        QNetworkAccessManager http;
        QNetworkRequest request(QUrl(_servers->address("api") + QStringLiteral("/api/sessions?eventShortCode=") + QLatin1String(eventCode)));
        request.setRawHeader("Authorization", "Bearer " + _servers->accessToken().toUtf8());
        std::unique_ptr<QNetworkReply> reply(http.get(request));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        const auto answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
        QVERIFY(answer.is_object());
        for (const auto &record : answer.at("data")) {
            const auto session = Session::read(record);
            if (session.venue.venueId != QLatin1String(venueId) || session.date.date != QLatin1String(dayText))
                continue;
            _sessionCodes << *session.code;
            for (const auto &topic : session.activePopulateTopics())
                for (const auto &file : topic->activeFiles())
                    _files.append({*file.name, *file.fullpath, {}});
        }
        for (auto &file : _files) {
            const auto stored = getBody(file.address);
            QVERIFY2(!stored.isEmpty(), qPrintable(file.address));
            file.sha256 = QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex();
        }
    }

    QString copyOf(const HallFile &file) const { return QDir(_documents.path()).filePath(QStringLiteral("stavo/") + file.name); }

    // The object store's GETs of the file so far.
    int getsOf(const HallFile &file)
    {
        const auto path = QUrl(file.address).path(QUrl::FullyEncoded);
        int gets = 0;
        const auto log = _servers->admin("requests");
        for (const auto &request : log.at("requests"))
            gets += request.at("method") == "GET" && QString::fromStdString(request.at("path").get<std::string>()) == path ? 1 : 0;
        return gets;
    }

    bool start()
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STAVO_DOCUMENTS_DIR"), _documents.path());
        _stavo = std::make_unique<StavoProcess>();
        return _stavo->start(environment);
    }

    // The accessible name of the hall's status strip, empty while there is none.
    QString stripText()
    {
        for (const auto &name : _stavo->names(QStringLiteral("frame")))
            if (name.contains(QStringLiteral(" files ready")))
                return name;
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("STAVO_IN_KEYRING_SESSION"), "not on a private session bus");
        QVERIFY2(qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), "no accessibility bus (with_atspi.sh)");
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
        readHallFiles();
        QVERIFY(_files.size() >= 10);
        storeSignIn(*_servers, _documents.path(), QString::fromLatin1(eventCode));
        QVERIFY2(start(), "no window titled Stavo appeared");
    }

    void cleanupTestCase()
    {
        _stavo.reset();
        _servers.reset();
    }

    // The operator makes this computer Hall A's hall on the session room's date grid; the room
    // shows the hall's venue at once.
    void theOperatorSetsTheHall()
    {
        const auto button = QStringLiteral("push button");
        QVERIFY(_stavo->press(button, QStringLiteral("Session Room")));
        QVERIFY(_stavo->showing(button, QLatin1String(dayText)));
        screenshot(QStringLiteral("1_setting"));
        // A combo box is named by the choice it shows and known by its label.
        QVERIFY(_stavo->driver({QStringLiteral("click"), QStringLiteral("combo box"), QStringLiteral("This computer is the hall:"), QStringLiteral("--labelled")}));
        QVERIFY(_stavo->click(QStringLiteral("list item"), QLatin1String(venueName)));
        QVERIFY(_stavo->showing(button, QLatin1String(firstSession)));
        QVERIFY(_stavo->showing(button, QStringLiteral("Reset Venue")));
        QVERIFY(_stavo->close());
    }

    // The next start goes to the hall's venue on its day with no click, and fetches every file of
    // the day again, the one the store refuses twice included.
    void theNextStartComesBackToTheHallsDay()
    {
        for (const auto &code : std::as_const(_sessionCodes))
            QVERIFY(QDir(QDir(_documents.path()).filePath(QStringLiteral("stavo/") + code)).removeRecursively());
        const auto &flaky = _files.at(_files.size() / 2);
        _servers->admin("objects/fault", {{"key", QUrl(flaky.address).path(QUrl::FullyDecoded).mid(1).toStdString()}, {"fault", {{"status", 503}, {"times", 2}}}});
        _servers->admin("requests", {{"clear", true}});

        QVERIFY2(start(), "no window titled Stavo appeared after the restart");
        QVERIFY(_stavo->showing(QStringLiteral("label"), QStringLiteral("Today is not a day of the event: showing its first day, ") + QLatin1String(dayText)));
        screenshot(QStringLiteral("2_back_on_its_day"));
        QVERIFY(_stavo->showing(QStringLiteral("combo box"), QLatin1String(dayText)));
        QVERIFY(_stavo->showing(QStringLiteral("combo box"), QLatin1String(venueName)));
        QVERIFY(_stavo->showing(QStringLiteral("push button"), QLatin1String(firstSession)));

        const auto ready = QStringLiteral("Ready · ");
        const auto allFiles = QStringLiteral("%1 of %1 files ready").arg(_files.size());
        QString strip;
        QTRY_VERIFY2_WITH_TIMEOUT((strip = stripText()).startsWith(ready) && strip.contains(allFiles), qPrintable(strip), 90000);
        screenshot(QStringLiteral("3_ready"));

        for (const auto &file : std::as_const(_files))
            QVERIFY2(fileSha256(copyOf(file)) == file.sha256, qPrintable(file.name));
        QVERIFY2(getsOf(flaky) >= 3, qPrintable(QString::number(getsOf(flaky))));
    }
};

QTEST_MAIN(TestHallWindow)
#include "tst_hall_window.moc"

// Ten headless halls of one venue in one process against the development servers: each comes up in
// its venue's rooms with the day's files on disk, takes a speaker's upload, comes back into its rooms
// after the main socket server restarts, takes a second upload, and a third one announced while the
// main socket server is down; every copy is checked byte for byte (SHA-256). Halls that start before
// the programme can be had, and reloads asked for during one, on their own.

#include "dev_servers_test.h"
#include "session_room_fixture.h"
#include "support/file_sha256.h"
#include "support/random_file.h"
#include "support/hall_fleet.h"
#include "support/topic_upload.h"

#include "nv_async/completion.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

namespace {

constexpr int halls = 10;
constexpr int waitMs = 60000;
// The first day of the sample event, before its first session.
const QDateTime morning(QDate(2026, 5, 4), QTime(7, 30));

// The event API's sessions, whose fetches fail while `failing` is set, and wait for `held` while it
// is set (false fails them).
class GatedSessions : public Repo<Session, SessionQuery> {
public:
    GatedSessions() : _api(std::make_shared<RepoService<Session, SessionQuery>>(locate<NetworkApiService<Session, SessionQuery>>())) {}

    bool failing = false;
    std::shared_ptr<Completion<bool>> held;
    int fetches = 0;

    QCoro::Task<std::vector<Session>> fetchAll(SessionQuery query) override
    {
        ++fetches;
        if (const auto gate = held) {
            const bool pass = co_await *gate;
            if (!pass)
                throw NvException(QStringLiteral("Injected failure"));
        }
        if (failing)
            throw NvException(QStringLiteral("Injected failure"));
        const auto api = _api;
        auto fetching = api->fetchAll(std::move(query));
        auto sessions = co_await std::move(fetching);
        co_return sessions;
    }
    QCoro::Task<Session> fetchOne(std::optional<SessionQuery> query, QString key) override { return _api->fetchOne(std::move(query), std::move(key)); }
    QCoro::Task<std::vector<Session>> saveAll(std::vector<Session> records) override { return _api->saveAll(std::move(records)); }
    QCoro::Task<int> count(SessionQuery query) override { return _api->count(std::move(query)); }

private:
    std::shared_ptr<Repo<Session, SessionQuery>> _api;
};

// The session that takes the uploads.
Session uploadSession()
{
    const auto sessions = runTask(locate<NetworkApiService<Session, SessionQuery>>()->fetchAll(SessionQuery(QStringLiteral("DEMO2026"))), 10000);
    const auto session = std::find_if(sessions.begin(), sessions.end(), [](const Session &s) { return s.code == QStringLiteral("DEMO2026-S04"); });
    return session != sessions.end() ? *session : Session();
}

const HallDownloads::Options quickRetries{3, {std::chrono::milliseconds(200), std::chrono::seconds(2), 0.2}, {}};

} // namespace

class TestHeadlessHalls : public DevServersTest {
    Q_OBJECT

private Q_SLOTS:
    // At power-on the network may not be there yet: the halls start anyway, keep trying, and come
    // into their rooms with the day's files once the programme can be had.
    void hallsStartBeforeTheProgrammeCanBeHad()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto session = uploadSession();
        QVERIFY(session.venue.venueId);
        const auto venueName = *session.venue.venue;
        auto sessions = std::make_shared<GatedSessions>();
        sessions->failing = true;
        HallFleet fleet(2, *session.venue.venueId, [] { return morning; }, quickRetries, sessions);
        QVERIFY(fleet.startAll(waitMs));
        QTRY_VERIFY_WITH_TIMEOUT(sessions->fetches >= 6, waitMs); // each tried again, not only at reconnection
        for (const auto &hall : fleet.halls)
            QVERIFY(!hall.hall->keeper().status().programme().loadedAt);
        QCOMPARE(room.members("main", venueName), 0);

        sessions->failing = false;
        QTRY_COMPARE_WITH_TIMEOUT(room.members("main", venueName), 2, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(room.members("timer", venueName), 2, waitMs);
        for (const auto &hall : fleet.halls) {
            QTRY_VERIFY_WITH_TIMEOUT(hall.hall->keeper().status().files().total > 0, waitMs);
            QTRY_COMPARE_WITH_TIMEOUT(hall.hall->keeper().status().verdict(), HallStatus::Verdict::Ready, waitMs);
        }
    }

    // A reload asked for while one runs (a reconnection during a failing load) is not lost: it runs
    // once after it, and never beside it.
    void aReloadAskedForDuringOneRunsAfterIt()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto session = uploadSession();
        QVERIFY(session.venue.venueId);
        auto sessions = std::make_shared<GatedSessions>();
        HallFleet fleet(1, *session.venue.venueId, [] { return morning; }, quickRetries, sessions);
        QVERIFY(fleet.startAll(waitMs));
        const auto hall = fleet.halls.front().hall;
        // Settled: the loads of its start and of its links coming up are over.
        QTRY_COMPARE_WITH_TIMEOUT(hall->keeper().status().verdict(), HallStatus::Verdict::Ready, waitMs);

        const auto before = sessions->fetches;
        const auto held = std::make_shared<Completion<bool>>();
        sessions->held = held;
        auto running = hall->reload();
        hall->reload();
        hall->reload();
        QCOMPARE(sessions->fetches, before + 1);
        sessions->held.reset();
        held->complete(false);
        runTask(std::move(running), waitMs);
        QCOMPARE(sessions->fetches, before + 2);
    }

    void tenHallsThroughUploadsAndARestart()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        // The venue of the session that takes the uploads, and that session's topic.
        auto sessions = runTask(locate<NetworkApiService<Session, SessionQuery>>()->fetchAll(SessionQuery(QStringLiteral("DEMO2026"))), 10000);
        const auto session = std::find_if(sessions.begin(), sessions.end(), [](const Session &s) { return s.code == QStringLiteral("DEMO2026-S04"); });
        QVERIFY(session != sessions.end());
        const auto venueId = *session->venue.venueId;
        const auto venueName = *session->venue.venue;
        const auto topic = session->activePopulateTopics().first();

        const auto clock = [] { return morning; };
        HallFleet fleet(halls, venueId, clock, {3, {std::chrono::milliseconds(200), std::chrono::seconds(2), 0.2}, {}});
        QVERIFY(fleet.startAll(waitMs));
        QTRY_COMPARE_WITH_TIMEOUT(fleet.linked(), halls, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(room.members("main", venueName), halls, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(room.members("timer", venueName), halls, waitMs);
        // The day's files on disk in every hall, and the halls say they are ready.
        for (const auto &hall : fleet.halls) {
            QTRY_VERIFY_WITH_TIMEOUT(hall.hall->keeper().status().files().total > 0, waitMs);
            QTRY_COMPARE_WITH_TIMEOUT(hall.hall->keeper().status().verdict(), HallStatus::Verdict::Ready, waitMs);
        }

        QTemporaryDir uploads;
        const auto token = _servers->accessToken();
        TopicUpload target{QStringLiteral("DEMO2026"), *session->code, *topic->id, topic->files};
        const auto first = randomFile(uploads.filePath(QStringLiteral("first.pdf")), 3 * 1024 * 1024 + 17);
        const auto firstFile = uploadToTopic(*_servers, token, target, first, QStringLiteral("90.first.pdf"));
        QTRY_COMPARE_WITH_TIMEOUT(fleet.holding(firstFile, fileSha256(first)), halls, waitMs);

        // The main socket server goes away for a while: every hall comes back into its room.
        _servers->admin("sockets/restart", {{"server", "main"}, {"downMilliseconds", 1500}});
        QTRY_COMPARE_WITH_TIMEOUT(fleet.linked(), halls, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(room.members("main", venueName), halls, waitMs);

        target.kept << firstFile;
        const auto second = randomFile(uploads.filePath(QStringLiteral("second.pdf")), 2 * 1024 * 1024 + 5);
        const auto secondFile = uploadToTopic(*_servers, token, target, second, QStringLiteral("91.second.pdf"));
        QTRY_COMPARE_WITH_TIMEOUT(fleet.holding(secondFile, fileSha256(second)), halls, waitMs);
        QCOMPARE(fleet.holding(firstFile, fileSha256(first)), halls);

        // A file uploaded and announced while the main socket server is down: no hall hears of it,
        // and every hall finds it in the programme it loads once it is back.
        QNetworkAccessManager http;
        const QByteArray outage(R"({"server": "main", "downMilliseconds": 8000})");
        std::unique_ptr<QNetworkReply> restart(http.post(_servers->adminRequest("sockets/restart"), outage));
        QTRY_COMPARE_WITH_TIMEOUT(fleet.linked(), 0, waitMs);
        target.kept << secondFile;
        const auto third = randomFile(uploads.filePath(QStringLiteral("third.pdf")), 1024 * 1024 + 3);
        const auto thirdFile = uploadToTopic(*_servers, token, target, third, QStringLiteral("92.third.pdf"));
        QVERIFY2(!restart->isFinished(), "the main socket server was back before the file was announced");
        QTRY_VERIFY_WITH_TIMEOUT(restart->isFinished(), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(fleet.linked(), halls, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(fleet.holding(thirdFile, fileSha256(third)), halls, waitMs);
    }
};

QTEST_MAIN(TestHeadlessHalls)
#include "tst_headless_halls.moc"

// Ten headless halls of one venue in one process against the development servers: each comes up in
// its venue's rooms with the day's files on disk, takes a speaker's upload, comes back into its rooms
// after the main socket server restarts, and takes a second upload; every copy is checked byte for
// byte (SHA-256).

#include "session_room_fixture.h"
#include "support/file_sha256.h"
#include "support/hall_fleet.h"
#include "support/topic_upload.h"

#include <QCryptographicHash>
#include <QTest>

namespace {

constexpr int halls = 10;
constexpr int waitMs = 60000;
// The first day of the sample event, before its first session.
const QDateTime morning(QDate(2026, 5, 4), QTime(7, 30));

QString writtenFile(const QTemporaryDir &folder, const QString &name, qint64 size)
{
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += block.size()) {
        for (auto &byte : block)
            byte = char(QRandomGenerator::global()->generate());
        file.write(block.left(int(std::min<qint64>(block.size(), size - written))));
    }
    return file.fileName();
}

} // namespace

class TestHeadlessHalls : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;

private Q_SLOTS:
    void initTestCase()
    {
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
    }
    void cleanupTestCase() { _servers.reset(); }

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
        const auto first = writtenFile(uploads, QStringLiteral("first.pdf"), 3 * 1024 * 1024 + 17);
        const auto firstFile = uploadToTopic(*_servers, token, target, first, QStringLiteral("90.first.pdf"));
        QTRY_COMPARE_WITH_TIMEOUT(fleet.holding(firstFile, fileSha256(first)), halls, waitMs);

        // The main socket server goes away for a while: every hall comes back into its room.
        _servers->admin("sockets/restart", {{"server", "main"}, {"downMilliseconds", 1500}});
        QTRY_COMPARE_WITH_TIMEOUT(fleet.linked(), halls, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(room.members("main", venueName), halls, waitMs);

        target.kept << firstFile;
        const auto second = writtenFile(uploads, QStringLiteral("second.pdf"), 2 * 1024 * 1024 + 5);
        const auto secondFile = uploadToTopic(*_servers, token, target, second, QStringLiteral("91.second.pdf"));
        QTRY_COMPARE_WITH_TIMEOUT(fleet.holding(secondFile, fileSha256(second)), halls, waitMs);
        QCOMPARE(fleet.holding(firstFile, fileSha256(first)), halls);
    }
};

QTEST_MAIN(TestHeadlessHalls)
#include "tst_headless_halls.moc"

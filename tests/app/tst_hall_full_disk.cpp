// A hall whose documents folder is a small file system of its own (tests/support/with_small_disk.sh)
// against the development servers: a speaker's file larger than the disk fails for want of space
// without leaving anything on it, the full disk is reported once, the session's other files still
// come, and once the file system grows the file is fetched whole.

#include "core/hall/hall_day_plan.h"
#include "core/hall/hall_downloads.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/mime_helper.h"
#include "core/utilities/session_downloads.h"
#include "nv_event_bus/event_bus.h"
#include "session_room_fixture.h"
#include "support/file_sha256.h"
#include "support/random_file.h"
#include "support/topic_upload.h"

#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

constexpr int waitMs = 60000;
// The first day of the sample event, before its first session.
const QDateTime morning(QDate(2026, 5, 4), QTime(7, 30));
// Larger than the 8 MB the test is run with; the session's two sample files (3 MB each) fit.
constexpr qint64 largeSize = 12 * 1024 * 1024 + 7;

// What a disk holds, taken while no transfer writes to it.
struct DiskLook {
    QStringList files; // relative paths
    qint64 used = 0;   // by the file system's count
    qint64 held = 0;   // by the files to be seen, in whole blocks
};

DiskLook lookAt(const QString &folder)
{
    const QStorageInfo storage(folder);
    DiskLook look;
    look.used = storage.bytesTotal() - storage.bytesFree();
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        look.files << QDir(folder).relativeFilePath(info.filePath());
        look.held += (info.size() + storage.blockSize() - 1) / storage.blockSize() * storage.blockSize();
    }
    look.files.sort();
    return look;
}

} // namespace

class TestHallFullDisk : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("STAVO_SMALL_DISK"))
            QSKIP(qPrintable(qEnvironmentVariable("STAVO_SMALL_DISK_UNAVAILABLE", QStringLiteral("run through tests/support/with_small_disk.sh"))));
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
    }
    void cleanupTestCase() { _servers.reset(); }

    void aFileLargerThanTheDiskWaitsForSpace()
    {
        const auto disk = qEnvironmentVariable("STAVO_SMALL_DISK");
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto sessionCode = QStringLiteral("DEMO2026-S01");
        const auto fetchSession = [&] {
            const auto sessions = runTask(locate<NetworkApiService<Session, SessionQuery>>()->fetchAll(SessionQuery(QStringLiteral("DEMO2026"))), 10000);
            const auto found = std::find_if(sessions.begin(), sessions.end(), [&](const Session &s) { return s.code == sessionCode; });
            return found == sessions.end() ? std::optional<Session>() : std::optional(*found);
        };
        const auto before = fetchSession();
        QVERIFY(before);
        const auto topic = before->activePopulateTopics().first();

        QTemporaryDir uploads;
        const auto large = randomFile(uploads.filePath(QStringLiteral("large.pdf")), largeSize);
        const auto largeFile = uploadToTopic(*_servers, _servers->accessToken(), {QStringLiteral("DEMO2026"), sessionCode, *topic->id, topic->files}, large,
                                             QStringLiteral("90.large.pdf"));
        const auto session = fetchSession();
        QVERIFY(session);
        const auto plan = HallDayPlan::plan({*session}, *session->venue.venueId, morning);
        const auto largeTag = SessionDownloads::downloadTag(largeFile);
        QVERIFY(std::any_of(plan.begin(), plan.end(), [&](const PlannedFile &p) { return SessionDownloads::downloadTag(p.file) == largeTag; }));
        QVERIFY(plan.size() >= 2);

        // The hall's own configuration and download helper, its documents on the small disk.
        auto config = std::make_shared<AppConfigService>(nullptr, nullptr, std::nullopt);
        runTask(config->setDocumentsPath(disk));
        const auto files = std::make_shared<DownloadFileHelper>(config, [] { return std::shared_ptr<const Stavo>(locate<Stavo>()); },
                                                                [] { return std::shared_ptr<const MimeResolver>(locate<MimeResolver>()); }, nullptr);
        const auto empty = lookAt(disk);
        QVERIFY(empty.files.isEmpty());
        HallDownloads downloads(files, std::make_shared<EventBus>(), {3, {20ms, 200ms, 0.2}, {}});
        QSignalSpy full(&downloads, &HallDownloads::diskFull);
        qint64 freeWhenReported = -1;
        connect(&downloads, &HallDownloads::diskFull, this, [&] { freeWhenReported = downloads.disk().free; });
        // Every failure of the large file once the others are on disk, with no transfer writing.
        QList<DiskLook> looks;
        connect(&downloads, &HallDownloads::changed, this, [&] {
            const auto state = downloads.files();
            if (files->downloadingCount() == 0 && state.failing && state.ready == state.total - 1)
                looks << lookAt(disk);
        });

        downloads.setPlan(plan);
        QTRY_VERIFY_WITH_TIMEOUT(looks.size() >= 3, waitMs);
        QCOMPARE(downloads.files().total, int(plan.size()));
        QCOMPARE(downloads.files().ready, int(plan.size()) - 1);
        QCOMPARE(downloads.files().firstMissing, QStringLiteral("90.large.pdf"));
        QCOMPARE(full.count(), 1);
        QVERIFY(freeWhenReported >= 0 && freeWhenReported < largeSize);
        QCOMPARE(full[0][0].toLongLong(), largeSize - freeWhenReported);
        QCOMPARE(downloads.disk().needed, largeSize);
        // Nothing of the large file stays, under any name, nor held by an open file.
        QStringList others;
        for (const auto &planned : plan)
            if (SessionDownloads::downloadTag(planned.file) != largeTag) {
                auto file = planned.file;
                others << QDir(disk).relativeFilePath(files->getFileSavePath(file));
            }
        others.sort();
        for (const auto &look : std::as_const(looks)) {
            QCOMPARE(look.files, others);
            QCOMPARE(look.used - empty.used, look.held);
        }

        // The file system grows: the next attempt fetches the file whole.
        QCOMPARE(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,size=64m"), disk}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(downloads.files().ready, int(plan.size()), waitMs);
        auto copy = largeFile;
        QCOMPARE(fileSha256(files->getFileSavePath(copy)), fileSha256(large));
        QCOMPARE(downloads.disk().needed, qint64(0));
        QCOMPARE(full.count(), 1);
        QCOMPARE(lookAt(disk).files.size(), int(plan.size()));
    }
};

QTEST_MAIN(TestHallFullDisk)
#include "tst_hall_full_disk.moc"

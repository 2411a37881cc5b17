// Downloads of presentation files against the development servers: real HTTP, real files.

#include "core/hall/hall_downloads.h"
#include "core/models/download_status_event_bus.h"
#include "core/models/session.h"
#include "core/models/stavo.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/event_take_up.h"
#include "core/utilities/fetch_stavo.h"
#include "core/utilities/mime_helper.h"
#include "core/utilities/session_downloads.h"
#include "core/utilities/stavo_helper.h"
#include "nv_app_config/app_config_service.h"
#include "nv_event_bus/event_bus.h"
#include "support/app_registry.h"
#include "support/dev_servers.h"
#include "support/file_sha256.h"
#include "support/http_get.h"
#include "ui/download_status/download_status_view_mdl.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <iostream>
#include <new>

using namespace std::chrono_literals;

namespace {

// Upper bound in milliseconds for every wait on a transfer: the runTask time-outs, the QTRY waits
// and the direct fetches from the store.
constexpr int transferWaitMs = 30000;

// Every file under `folder`, relative, with its size: what a download may have changed.
QMap<QString, qint64> filesUnder(const QString &folder)
{
    // Maps each entry's relative path to its size. Comparing two snapshots shows any entry that
    // was created, removed or resized.
    QMap<QString, qint64> files;
    // Hidden and system entries are included, so a stray dotfile or link also shows up.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const auto info = QFileInfo(it.next());
        // Folders get -1, so a new empty folder also changes the map.
        files.insert(QDir(folder).relativeFilePath(info.filePath()), info.isFile() ? info.size() : -1);
    }
    return files;
}

// The SHA-256 of the object as the store serves it.
QByteArray storedSha256(const SessionFile &file)
{
    // Fetches the object straight from its address, bypassing the helper, so a copy's fileSha256
    // is compared with what the store really serves.
    return QCryptographicHash::hash(getBody(*file.fullpath, transferWaitMs), QCryptographicHash::Sha256).toHex();
}

// The helper of the registry, replaced by one that gives up on a silent server after half a second.
std::shared_ptr<DownloadFileHelper> impatientHelper()
{
    // Built from the same located collaborators as the registry's helper, except for the 500 ms
    // last argument. The registry's helper is unregistered first, then this one is registered, so
    // later lookups of DownloadFileHelper return it.
    auto helper = std::make_shared<DownloadFileHelper>(locate<AppConfigService>(), [] { return std::shared_ptr<const Stavo>(locate<Stavo>()); },
                                                       [] { return std::shared_ptr<const MimeResolver>(locate<MimeResolver>()); },
                                                       locate<BrowserPlugin>(), 500ms);
    Locator::instance().unregister<DownloadFileHelper>();
    Locator::instance().registerSingleton<DownloadFileHelper>(helper);
    return helper;
}

// A process that starts a download of `address` into `documents` and hangs, so that the test can
// kill it while its partial copy is on disk.
int hangWhileDownloading(const QString &documents, const QString &address, const QString &name)
{
    // Runs in a child process that main starts with --hang-while-downloading. STAVO_DOCUMENTS_DIR
    // points the child at the parent test's documents folder, so its partial copy lands where the
    // parent looks.
    qputenv("STAVO_DOCUMENTS_DIR", documents.toLocal8Bit());
    FakeHost host;
    registerHostPlugins(host.plugins());
    runTask(setupLocator());
    const auto helper = locate<DownloadFileHelper>();
    SessionFile file;
    file.active = true;
    file.name = name;
    file.fullpath = address;
    DownloadCallbacks callbacks;
    // Each progress call prints a line. The parent waits for this output as the sign that bytes
    // have reached the partial copy.
    callbacks.progress = [](qint64, qint64) {
        std::cout << "receiving" << std::endl;
    };
    // The task is kept alive in running, and exec returns only when the process ends; the parent
    // ends it with a kill.
    auto running = helper->downloadFile(file, callbacks);
    return QCoreApplication::exec();
}

} // namespace

// Runs against development servers that are started once for the whole class. Each test makes its
// own AppRegistry, and cleanup clears object faults after every test and every data row, so a
// fault set by one test does not carry into the next.
class TestDownloads : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;
    // Bearer token for the event API, taken from the servers in initTestCase.
    QString _token;

    // The event's sessions as the event API serves them.
    QList<Session> sessionsOf(const QString &eventCode)
    {
        // Fetches the event's sessions with the bearer token and reads them from the answer's
        // "data" array.
        QNetworkAccessManager http;
        QNetworkRequest request(QUrl(_servers->address("api") + QStringLiteral("/api/sessions?eventShortCode=") + eventCode));
        request.setRawHeader("Authorization", "Bearer " + _token.toUtf8());
        std::unique_ptr<QNetworkReply> reply(http.get(request));
        QDeadlineTimer deadline(10000);
        // The reply only advances through the event loop, so events are processed in 10 ms slices
        // until it finishes or 10 s pass.
        while (!reply->isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const auto answer = Json::parse(reply->readAll().toStdString());
        QList<Session> sessions;
        for (const auto &session : answer.at("data"))
            sessions << Session::read(session);
        return sessions;
    }

    void chooseEvent(const QString &eventCode)
    {
        // The download folder follows the announced configuration.
        runTask(locate<StavoHelper>()->fetchOneStavoFromApi(_servers->address("api") + QStringLiteral("/config/") + eventCode), 10000);
    }

    // The first active file of the sample event.
    SessionFile sampleFile(const QString &eventCode, int index = 0)
    {
        // Collects the active files of the active topics of every session, in order. value() gives
        // a default SessionFile when index is past the end.
        QList<SessionFile> files;
        for (const auto &session : sessionsOf(eventCode))
            for (const auto &topic : session.activePopulateTopics())
                files << topic->activeFiles();
        return files.value(index);
    }

    // The object key of a sample file, as the object store's faults name it.
    static std::string keyOf(const SessionFile &file)
    {
        return QUrl(*file.fullpath).path(QUrl::FullyDecoded).mid(1).toStdString();
    }

    // The paths of the GET requests in the store's log, in log order; other methods are left out.
    QStringList requestedPaths()
    {
        QStringList paths;
        const auto log = _servers->admin("requests");
        for (const auto &request : log.at("requests"))
            if (request.at("method") == "GET")
                paths << QString::fromStdString(request.at("path").get<std::string>());
        return paths;
    }

    // After this call, requestedPaths sees only requests made later.
    void clearRequestLog() { _servers->admin("requests", {{"clear", true}}); }

    // Every active file of the event's second session, as a hall's plan for today.
    QList<PlannedFile> todaysPlan(const QString &eventCode)
    {
        // Takes the event's second session, the one the download tests also use.
        QList<PlannedFile> plan;
        for (const auto &topic : sessionsOf(eventCode).at(1).activePopulateTopics())
            for (const auto &file : topic->activeFiles())
                plan.append({file, true});
        return plan;
    }

    static HallDownloads::Options quickRetries(std::function<qint64(const QString &)> freeSpace = {})
    {
        // Short waits so that the retry tests finish quickly. freeSpace stays empty unless a test
        // passes one.
        return {2, {20ms, 200ms, 0.2}, std::move(freeSpace)};
    }

    int getsOf(const SessionFile &file)
    {
        // Counts the GETs in the log whose path equals the file's encoded path.
        const auto path = QUrl(*file.fullpath).path(QUrl::FullyEncoded);
        return int(requestedPaths().count(path));
    }

    static bool isFinal(const std::optional<DownloadStatus> &status)
    {
        // downloaded and notDownload end a download; an empty status or downloading does not.
        return status && (status->status == FileStatus::downloaded || status->status == FileStatus::notDownload);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Stops before any test if the servers did not come up or gave no token.
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
        _token = _servers->accessToken();
        QVERIFY(!_token.isEmpty());
    }
    void cleanupTestCase() { _servers.reset(); }
    // Runs after each test and each data row.
    void cleanup() { _servers->admin("objects/clear-faults"); }

    // Downloads every active file of the second session through SessionDownloads while a view
    // follows all their tags. Each copy must sit in "stavo/" plus the session code, carry the last
    // part of the file's name, and hash like the stored object.
    void copiesLandInSessionFoldersByteForByte()
    {
        AppRegistry registry;
        chooseEvent(QStringLiteral("DEMO2026"));
        const auto helper = locate<DownloadFileHelper>();
        const auto session = sessionsOf(QStringLiteral("DEMO2026")).at(1);
        QStringList tags;
        QList<SessionFile> files;
        for (const auto &topic : session.activePopulateTopics())
            for (const auto &file : topic->activeFiles()) {
                tags << SessionDownloads::downloadTag(file);
                files << file;
            }
        QVERIFY(files.size() >= 2);

        auto view = std::make_shared<DownloadStatusViewMdl>();
        view->init(locate<EventBus>(), tags);
        SessionDownloads downloads(helper, locate<EventBus>());
        runTask(downloads.downloadSessionFiles(session));
        QTRY_VERIFY_WITH_TIMEOUT(view->allFilesDownloaded() && view->findByStatus(FileStatus::downloaded).size() == files.size(), transferWaitMs);
        // No transfer remains registered once all are finished.
        QCOMPARE(helper->downloadingCount(), 0);

        const QDir sessionFolder(registry.documents.filePath(QStringLiteral("stavo/") + *session.code));
        for (auto file : files) {
            const auto copy = helper->getFileSavePath(file);
            QCOMPARE(QFileInfo(copy).dir().absolutePath(), sessionFolder.absolutePath());
            // Only the last part of the name is kept; for example, "S01/a.pdf" gives "a.pdf".
            QCOMPARE(QFileInfo(copy).fileName(), file.name->section(QLatin1Char('/'), -1));
            QCOMPARE(fileSha256(copy), storedSha256(file));
        }
        // No partial copy is left behind in the session folder.
        QVERIFY(sessionFolder.entryList({QStringLiteral("downloading_*")}, QDir::Files).isEmpty());

        // Selecting the session again fetches nothing: the copies are there, and say so.
        clearRequestLog();
        auto again = std::make_shared<DownloadStatusViewMdl>();
        runTask(downloads.downloadSessionFiles(session));
        // This view is made after the run, so it can learn the downloaded statuses only from
        // replies to its questions.
        again->init(locate<EventBus>(), tags);
        QTRY_COMPARE(again->findByStatus(FileStatus::downloaded).size(), files.size());
        // The store logged no GET, so nothing was fetched again.
        QCOMPARE(requestedPaths(), QStringList());
    }

    void faultsLeaveNoCopyAndTheNextRequestDownloads_data()
    {
        // Each row is a fault, as JSON, that the store's admin applies to the sample object.
        QTest::addColumn<QString>("fault");
        QTest::newRow("server error") << QStringLiteral(R"({"status": 503})");
        QTest::newRow("not found") << QStringLiteral(R"({"status": 404})");
        QTest::newRow("2xx other than 200") << QStringLiteral(R"({"status": 203})");
        QTest::newRow("short body, clean close") << QStringLiteral(R"({"shortBody": true})");
        // A stall ends only through the impatient helper's half second without data.
        QTest::newRow("stall") << QStringLiteral(R"({"stall": true})");
    }
    void faultsLeaveNoCopyAndTheNextRequestDownloads()
    {
        QFETCH(QString, fault);
        AppRegistry registry;
        chooseEvent(QStringLiteral("DEMO2026"));
        // The impatient helper, so that the stall row fails within half a second.
        const auto helper = impatientHelper();
        const auto bus = locate<EventBus>();
        auto file = sampleFile(QStringLiteral("DEMO2026"));
        const auto tag = SessionDownloads::downloadTag(file);
        _servers->admin("objects/fault", {{"key", keyOf(file)}, {"fault", Json::parse(fault.toStdString())}});

        auto view = std::make_shared<DownloadStatusViewMdl>();
        view->init(bus, {tag});
        PopulateTopic topic;
        topic.files = {file};
        SessionDownloads downloads(helper, bus);
        // A topic holding the one sample file.
        runTask(downloads._downloadTopicFiles(topic));
        QTRY_VERIFY_WITH_TIMEOUT(isFinal(view->getDownloadStatus(tag)), transferWaitMs);
        QCOMPARE(view->getDownloadStatus(tag)->status, std::optional(FileStatus::notDownload));
        // The failure carries the message that follows the tag.
        QCOMPARE(view->getDownloadStatus(tag)->message, std::optional(QStringLiteral("Download Failed: ") + tag));
        QCOMPARE(view->notDownloadFilesCount(), 1);
        QVERIFY(!view->allFilesDownloaded());
        const auto copy = helper->getFileSavePath(file);
        QVERIFY(!QFileInfo::exists(copy));
        // Neither the finished copy nor the partial copy is left on disk.
        QVERIFY(!QFileInfo::exists(helper->getDownloadingSavePath(copy)));
        QCOMPARE(helper->downloadingCount(), 0);

        // A view that starts following later hears the failure too: nobody is downloading the file.
        auto later = std::make_shared<DownloadStatusViewMdl>();
        // This view is made after the failure and still learns it.
        later->init(bus, {tag});
        QTRY_COMPARE(later->notDownloadFilesCount(), 1);

        _servers->admin("objects/clear-faults");
        // With the fault cleared, the same SessionDownloads fetches the file, and both views hear
        // the success.
        runTask(downloads._downloadTopicFiles(topic));
        QTRY_COMPARE_WITH_TIMEOUT(view->getDownloadStatus(tag)->status, std::optional(FileStatus::downloaded), transferWaitMs);
        QCOMPARE(later->getDownloadStatus(tag)->status, std::optional(FileStatus::downloaded));
        QCOMPARE(fileSha256(copy), storedSha256(file));
    }

    // A copy counts as downloaded only once its bytes are on the disk. Here the partial copy is a
    // link to a device that takes every byte, keeps none and cannot be synced: as a copy lost in
    // a power cut would be, it must not become the finished copy.
    void aCopyThatCannotBeSyncedIsNotKept()
    {
        // The test needs /dev/null to exist; it is skipped elsewhere.
        if (!QFileInfo(QStringLiteral("/dev/null")).exists())
            QSKIP("no /dev/null here");
        AppRegistry registry;
        chooseEvent(QStringLiteral("DEMO2026"));
        const auto helper = locate<DownloadFileHelper>();
        auto file = sampleFile(QStringLiteral("DEMO2026"));
        const auto copy = helper->getFileSavePath(file);
        const auto partial = helper->getDownloadingSavePath(copy);
        QVERIFY(QDir().mkpath(QFileInfo(partial).path()));
        // The partial copy's path is made a link to /dev/null before the download starts.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), partial));

        DownloadCallbacks callbacks;
        QString failure;
        try {
            runTask(helper->downloadFile(file, callbacks), transferWaitMs);
        } catch (const NvException &e) {
            failure = e.message();
        }
        // The download must fail with a message that starts with "cannot sync".
        QVERIFY2(failure.startsWith(QStringLiteral("cannot sync")), qPrintable(failure));
        // exists() follows links, so isSymLink is checked too: neither a file nor a leftover link
        // may remain at either path.
        QVERIFY(!QFileInfo(copy).exists() && !QFileInfo(copy).isSymLink());
        QVERIFY(!QFileInfo(partial).exists() && !QFileInfo(partial).isSymLink());
        QCOMPARE(helper->downloadingCount(), 0);
    }

    // The store sends no length. Every progress call must report a total of -1, and the copy must
    // still match the stored object.
    void withoutLengthTheProgressStaysAtNothingUntilTheEnd()
    {
        AppRegistry registry;
        chooseEvent(QStringLiteral("DEMO2026"));
        const auto helper = locate<DownloadFileHelper>();
        auto file = sampleFile(QStringLiteral("DEMO2026"));
        _servers->admin("objects/fault", {{"key", keyOf(file)}, {"fault", {{"noLength", true}}}});
        QList<qint64> totals;
        DownloadCallbacks callbacks;
        callbacks.progress = [&](qint64, qint64 total) { totals << total; };
        runTask(helper->downloadFile(file, callbacks), transferWaitMs);
        QVERIFY(!totals.isEmpty());
        QVERIFY(std::all_of(totals.begin(), totals.end(), [](qint64 total) { return total == -1; }));
        QCOMPARE(fileSha256(helper->getFileSavePath(file)), storedSha256(file));
    }

    // For an event served from the DEMO2026M configuration, the helper first asks for
    // "/DEMO2026M/" plus the file name. Only when that form fails does it ask for the stored
    // address.
    void minioFormFirstAndTheStoredAddressAsFallBack()
    {
        AppRegistry registry;
        chooseEvent(QStringLiteral("DEMO2026M"));
        const auto helper = locate<DownloadFileHelper>();
        auto file = sampleFile(QStringLiteral("DEMO2026M"));
        const auto storedPath = QUrl(*file.fullpath).path(QUrl::FullyEncoded);
        const auto minioPath = QStringLiteral("/DEMO2026M/") + *file.name;
        // The two forms must differ, or the log could not tell them apart.
        QVERIFY(storedPath != minioPath);

        clearRequestLog();
        DownloadCallbacks callbacks;
        runTask(helper->downloadFile(file, callbacks), transferWaitMs);
        QCOMPARE(requestedPaths(), QStringList{minioPath});
        // The copy is removed so that the second download is not skipped as already on disk.
        QVERIFY(QFile::remove(helper->getFileSavePath(file)));

        _servers->admin("objects/fault", {{"key", keyOf(file)}, {"fault", {{"minioFormFails", true}}}});
        clearRequestLog();
        runTask(helper->downloadFile(file, callbacks), transferWaitMs);
        // With the first form failing, two GETs are logged in order: the first form, then the
        // stored path.
        QCOMPARE(requestedPaths(), (QStringList{minioPath, storedPath}));
        QCOMPARE(fileSha256(helper->getFileSavePath(file)), storedSha256(file));
    }

    // The name holds "#", "%" and a space. One object is stored under the full key and another
    // under the key cut at "#". The copy's text shows which one was fetched.
    void unusualCharactersInANameFetchThatObject()
    {
        AppRegistry registry;
        chooseEvent(QStringLiteral("DEMO2026M"));
        const auto helper = locate<DownloadFileHelper>();
        const auto name = QStringLiteral("S99/01.x.a#b%c d.pdf");
        _servers->admin("objects/put", {{"key", "stavo/DEMO2026M/" + name.toStdString()}, {"text", "the odd one"}});
        _servers->admin("objects/put", {{"key", "stavo/DEMO2026M/S99/01.x.a"}, {"text", "cut at the hash"}});
        SessionFile file;
        file.active = true;
        file.name = name;
        // The stored address points at no object, so only the name-based address can give the
        // copy.
        file.fullpath = _servers->address("objectStore") + QStringLiteral("/nothing-here");
        DownloadCallbacks callbacks;
        runTask(helper->downloadFile(file, callbacks), transferWaitMs);
        QFile copy(helper->getFileSavePath(file));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("the odd one"));
    }

    // Each row is a name or an address that must lead to no write under the documents folder and
    // to no request. "-" in the address column means the file has no address at all.
    void hostileNamesAndAddressesWriteNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address"); // empty: the sample file's own
        QTest::newRow("parent folders") << QStringLiteral("../../escaped.pdf") << QString();
        QTest::newRow("absolute") << QStringLiteral("/tmp/escaped.pdf") << QString();
        QTest::newRow("drive") << QStringLiteral("C:/escaped.pdf") << QString();
        QTest::newRow("backslashes") << QStringLiteral("S01\\..\\..\\escaped.pdf") << QString();
        QTest::newRow("device") << QStringLiteral("S01/AUX.pdf") << QString();
        QTest::newRow("image cache") << QStringLiteral("image_cache/x.pdf") << QString();
        QTest::newRow("installer") << QStringLiteral("install_package/setup.pdf") << QString();
        QTest::newRow("no name") << QString() << QString();
        QTest::newRow("file address") << QStringLiteral("S01/x.pdf") << QStringLiteral("file:///etc/hostname");
        QTest::newRow("ftp address") << QStringLiteral("S01/x.pdf") << QStringLiteral("ftp://127.0.0.1/x.pdf");
        QTest::newRow("no address") << QStringLiteral("S01/x.pdf") << QStringLiteral("-");
    }
    void hostileNamesAndAddressesWriteNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        AppRegistry registry;
        chooseEvent(QStringLiteral("DEMO2026"));
        const auto bus = locate<EventBus>();
        auto file = sampleFile(QStringLiteral("DEMO2026"));
        // An empty name in the data stands for a file with no name.
        file.name = name.isEmpty() ? std::nullopt : std::optional(name);
        if (address == QStringLiteral("-"))
            file.fullpath.reset();
        else if (!address.isEmpty())
            file.fullpath = address;
        const auto tag = SessionDownloads::downloadTag(file);
        // A snapshot taken before, so that any change at all, including an empty folder, fails the
        // comparison below.
        const auto before = filesUnder(registry.documents.path());
        clearRequestLog();

        auto view = std::make_shared<DownloadStatusViewMdl>();
        view->init(bus, {tag});
        PopulateTopic topic;
        topic.files = {file};
        SessionDownloads downloads(locate<DownloadFileHelper>(), bus);
        runTask(downloads._downloadTopicFiles(topic));
        QTRY_VERIFY_WITH_TIMEOUT(isFinal(view->getDownloadStatus(tag)), transferWaitMs);
        QCOMPARE(view->getDownloadStatus(tag)->status, std::optional(FileStatus::notDownload));
        QCOMPARE(filesUnder(registry.documents.path()), before);
        QCOMPARE(requestedPaths(), QStringList());
    }

    // Two requests for the same file, made back to back, share one transfer. Both views that
    // follow the tag hear it end.
    void twoRequestsForOneFileMakeOneGet()
    {
        AppRegistry registry;
        chooseEvent(QStringLiteral("DEMO2026"));
        const auto helper = locate<DownloadFileHelper>();
        const auto bus = locate<EventBus>();
        auto file = sampleFile(QStringLiteral("DEMO2026"));
        const auto tag = SessionDownloads::downloadTag(file);
        clearRequestLog();
        // Two places follow the same tag; both hear every change.
        auto card = std::make_shared<DownloadStatusViewMdl>();
        auto row = std::make_shared<DownloadStatusViewMdl>();
        card->init(bus, {tag});
        row->init(bus, {tag});
        PopulateTopic topic;
        topic.files = {file};
        SessionDownloads downloads(helper, bus);
        runTask(downloads._downloadTopicFiles(topic));
        runTask(downloads._downloadTopicFiles(topic));
        // Checked right after both calls return: one transfer is running, not two.
        QCOMPARE(helper->downloadingCount(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(card->getDownloadStatus(tag)->status, std::optional(FileStatus::downloaded), transferWaitMs);
        QTRY_COMPARE(row->getDownloadStatus(tag)->status, std::optional(FileStatus::downloaded));
        // The log holds exactly one GET, for the file's path.
        QCOMPARE(requestedPaths(), QStringList{QUrl(*file.fullpath).path(QUrl::FullyEncoded)});
        QCOMPARE(helper->downloadingCount(), 0);
    }

    // A request that joins a running transfer shows how far it is, not "Downloading 0% of 0.00MB".
    void aJoiningRequestStartsFromTheTransfersProgress()
    {
        // A first transfer is started directly and stalled after some bytes. A request made
        // through SessionDownloads then joins it, and its view must show the same byte counts the
        // first transfer last reported.
        AppRegistry registry;
        chooseEvent(QStringLiteral("DEMO2026"));
        const auto helper = locate<DownloadFileHelper>();
        const auto bus = locate<EventBus>();
        auto file = sampleFile(QStringLiteral("DEMO2026"));
        const auto tag = SessionDownloads::downloadTag(file);
        // The stalled answer sends a first part and then holds the transfer where it is.
        _servers->admin("objects/fault", {{"key", keyOf(file)}, {"fault", {{"stall", true}}}});
        qint64 received = 0;
        qint64 total = 0;
        DownloadCallbacks first;
        first.progress = [&](qint64 bytes, qint64 length) {
            received = bytes;
            total = length;
        };
        auto transfer = helper->downloadFile(file, first);
        QTRY_VERIFY_WITH_TIMEOUT(received > 0, transferWaitMs);
        // The stalled answer leaves the length known and the transfer unfinished.
        QVERIFY(total > received);

        auto view = std::make_shared<DownloadStatusViewMdl>();
        view->init(bus, {tag});
        PopulateTopic topic;
        topic.files = {file};
        SessionDownloads downloads(helper, bus);
        runTask(downloads._downloadTopicFiles(topic));
        QTRY_VERIFY(view->getDownloadStatus(tag)->status.has_value());
        const auto shown = *view->getDownloadStatus(tag);
        QCOMPARE(shown.status, std::optional(FileStatus::downloading));
        QCOMPARE(shown.receivedBytes, received);
        QCOMPARE(shown.totalDownloadBytes, total);
        // The percentage is received over total times 100; for example, 1048576 of 4194304 bytes
        // gives 25.
        QCOMPARE(shown.downloadingProgress, static_cast<double>(received) / static_cast<double>(total) * 100.0);
        // The joining request started no second transfer.
        QCOMPARE(helper->downloadingCount(), 1);

        _servers->admin("objects/clear-faults"); // ends the stalled answer: the transfer fails
        QTRY_COMPARE_WITH_TIMEOUT(view->getDownloadStatus(tag)->status, std::optional(FileStatus::notDownload), transferWaitMs);
        QCOMPARE(helper->downloadingCount(), 0);
    }

    // A child process starts the download and hangs on a stalled answer, then is killed with its
    // partial copy on disk. At the next start, removeAllDownloadingFiles must remove only that
    // stale partial copy.
    void partialCopyOfAKilledProcessIsRemovedAtTheNextStart()
    {
        AppRegistry registry;
        chooseEvent(QStringLiteral("DEMO2026"));
        auto file = sampleFile(QStringLiteral("DEMO2026"));
        _servers->admin("objects/fault", {{"key", keyOf(file)}, {"fault", {{"stall", true}}}});

        QProcess previous;
        previous.setProgram(QCoreApplication::applicationFilePath());
        previous.setArguments({QStringLiteral("--hang-while-downloading"), registry.documents.path(), *file.fullpath, *file.name});
        previous.start();
        // The child's first output line means it has received bytes, so its partial copy exists.
        QVERIFY(previous.waitForReadyRead(transferWaitMs));
        const auto helper = locate<DownloadFileHelper>();
        const auto copy = helper->getFileSavePath(file);
        const auto partial = helper->getDownloadingSavePath(copy);
        QVERIFY(QFileInfo::exists(partial));
        previous.kill();
        previous.waitForFinished();
        _servers->admin("objects/clear-faults");

        // Left alone at the next start: a partial copy behind a link, and one a transfer is writing.
        QTemporaryDir outside;
        // A file named like a partial copy, outside the documents folder, reached through a link
        // under "stavo". It must survive the cleanup.
        QFile foreign(QDir(outside.path()).filePath(QStringLiteral("downloading_keep.pdf")));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.close();
        QVERIFY(QFile::link(outside.path(), registry.documents.filePath(QStringLiteral("stavo/linked"))));
        // The second sample file's transfer is kept running by a stall. Its partial copy is in use
        // and must survive the cleanup.
        auto running = sampleFile(QStringLiteral("DEMO2026"), 1);
        _servers->admin("objects/fault", {{"key", keyOf(running)}, {"fault", {{"stall", true}}}});
        DownloadCallbacks callbacks;
        auto transfer = helper->downloadFile(running, callbacks);
        const auto runningPartial = helper->getDownloadingSavePath(helper->getFileSavePath(running));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(runningPartial), transferWaitMs);

        // Only the killed child's partial copy is removed.
        runTask(helper->removeAllDownloadingFiles());
        QVERIFY(!QFileInfo::exists(partial));
        QVERIFY(QFileInfo::exists(foreign.fileName()));
        QVERIFY(QFileInfo::exists(runningPartial));
        _servers->admin("objects/clear-faults"); // ends the stalled answer: that transfer fails

        // The file is fetched again on the next request.
        runTask(helper->downloadFile(file, callbacks), transferWaitMs);
        QCOMPARE(fileSha256(copy), storedSha256(file));
        // Waits until the stalled transfer has ended and no transfer is left.
        QTRY_COMPARE_WITH_TIMEOUT(helper->downloadingCount(), 0, transferWaitMs);
    }

    // A new install has no "stavo" folder, and cleaning must still complete.
    void aFreshInstallHasNothingToClean()
    {
        AppRegistry registry;
        QVERIFY(!QFileInfo::exists(registry.documents.filePath(QStringLiteral("stavo"))));
        runTask(locate<DownloadFileHelper>()->removeAllDownloadingFiles());
    }

    // The event lists its accepted types as extensions or as media types: both open the same files.
    void playOpensTheCopyAndRefusesPrograms_data()
    {
        QTest::addColumn<QString>("eventId");
        QTest::newRow("extensions") << QStringLiteral("DEMO2026");
        QTest::newRow("media types") << QStringLiteral("DEMO2026-TYPES");
    }
    // Playback fetches the copy and opens its local file in the browser, returning an empty
    // optional. The sample always comes from DEMO2026; only the accepted-type form of the event
    // changes between rows.
    void playOpensTheCopyAndRefusesPrograms()
    {
        QFETCH(QString, eventId);
        AppRegistry registry;
        chooseEvent(eventId);
        const auto helper = locate<DownloadFileHelper>();
        SessionDownloads downloads(helper, locate<EventBus>());
        auto file = sampleFile(QStringLiteral("DEMO2026"));
        QCOMPARE(runTask(downloads.playback(file), transferWaitMs), std::optional<QString>());
        QCOMPARE(registry.host.browser->opened, QList<QUrl>{QUrl::fromLocalFile(helper->getFileSavePath(file))});

        // A program, and a type the event does not accept: refused before anything is fetched.
        _servers->admin("objects/put", {{"key", "stavo/DEMO2026/S01/01.x.setup.exe"}, {"text", "MZ"}});
        _servers->admin("objects/put", {{"key", "stavo/DEMO2026/S01/01.x.notes.docx"}, {"text", "PK"}});
        clearRequestLog();
        // A program and a type the event does not accept both return a message starting with
        // "Exception: 01.x.", open nothing and cause no GET.
        for (const auto *name : {"S01/01.x.setup.exe", "S01/01.x.notes.docx"}) {
            SessionFile refused;
            refused.active = true;
            refused.name = QString::fromLatin1(name);
            refused.fullpath = _servers->address("objectStore") + QStringLiteral("/stavo/DEMO2026/") + *refused.name;
            const auto shown = runTask(downloads.playback(refused), transferWaitMs);
            QVERIFY2(shown && shown->startsWith(QStringLiteral("Exception: 01.x.")), qPrintable(shown.value_or(QString())));
        }
        QCOMPARE(registry.host.browser->opened.size(), 1);
        QCOMPARE(requestedPaths(), QStringList());
    }

    // One file fails twice with 503 before succeeding. The hall must have been seen failing at
    // some point, yet end with every file ready and nothing missing.
    void aHallRetriesUntilEveryFileIsOnDiskAndCountsItsCopiesAfterARestart()
    {
        AppRegistry registry;
        chooseEvent(QStringLiteral("DEMO2026"));
        const auto helper = impatientHelper();
        const auto plan = todaysPlan(QStringLiteral("DEMO2026"));
        QVERIFY(plan.size() >= 2);
        const auto flaky = plan.last().file;
        _servers->admin("objects/fault", {{"key", keyOf(flaky)}, {"fault", {{"status", 503}, {"times", 2}}}});
        clearRequestLog();

        HallDownloads downloads(helper, locate<EventBus>(), quickRetries());
        bool sawFailing = false;
        // Records whether any change reported the hall as failing.
        connect(&downloads, &HallDownloads::changed, this, [&] { sawFailing = sawFailing || downloads.files().failing; });
        downloads.setPlan(plan);
        QTRY_COMPARE_WITH_TIMEOUT(downloads.files().ready, int(plan.size()), transferWaitMs);
        QVERIFY(sawFailing);
        QVERIFY(!downloads.files().failing);
        QCOMPARE(downloads.files().firstMissing, QString());
        // Two refused attempts, then the one that gave the copy.
        QCOMPARE(getsOf(flaky), 3); // two refused, then the copy
        for (auto planned : plan)
            QCOMPARE(fileSha256(helper->getFileSavePath(planned.file)), storedSha256(planned.file));

        // A restart in the middle of the day counts what is on disk and fetches nothing.
        clearRequestLog();
        HallDownloads afterRestart(helper, locate<EventBus>(), quickRetries());
        afterRestart.setPlan(plan);
        // A new hall counts the copies on disk as soon as its plan is set, without waiting.
        QCOMPARE(afterRestart.files().ready, int(plan.size()));
        QTest::qWait(100);
        // A short wait, and still no GET: nothing is fetched again.
        QCOMPARE(requestedPaths(), QStringList());
    }

    // One file always fails. While it is planned, the hall keeps retrying it; once the plan is
    // empty, the GET count for it must stop growing.
    void aHallTriesAFileAgainOnlyWhileItIsPlanned()
    {
        AppRegistry registry;
        chooseEvent(QStringLiteral("DEMO2026"));
        const auto helper = impatientHelper();
        const auto plan = todaysPlan(QStringLiteral("DEMO2026"));
        const auto broken = plan.first().file;
        _servers->admin("objects/fault", {{"key", keyOf(broken)}, {"fault", {{"status", 503}}}});
        clearRequestLog();

        // Waits of a fifth of a second and more: a look at the store's log runs the event loop, and on
        // a busy machine shorter waits ended inside every look, so the hall was never seen waiting.
        HallDownloads downloads(helper, locate<EventBus>(), {2, {200ms, 1000ms, 0.2}, {}});
        downloads.setPlan({plan.first()});
        // The store logs a request before the hall hears its answer: waiting for the next attempt
        // means every answer logged has been heard.
        QTRY_VERIFY_WITH_TIMEOUT(downloads.files().failing && getsOf(broken) >= 3, transferWaitMs);
        QCOMPARE(downloads.files().ready, 0);
        // The missing file is named by the last part of its name.
        QCOMPARE(downloads.files().firstMissing, broken.name->section(QLatin1Char('/'), -1));
        QVERIFY(downloads.files().failing);

        // The file left the programme: no further attempt, however long the hall waits.
        downloads.setPlan({});
        // The first wait lets an attempt already under way reach the log before counting starts.
        QTest::qWait(300);
        const auto tried = getsOf(broken);
        QTest::qWait(600);
        QCOMPARE(getsOf(broken), tried);
        QCOMPARE(downloads.files().total, 0);
    }

    // Free space is reported as 1000 bytes, and every attempt ends short. The hall must emit
    // diskFull once over several attempts, with the shortfall: for example, a 5000-byte object
    // gives 4000.
    void aFullDiskIsReportedOnceWithTheSpaceNeeded()
    {
        AppRegistry registry;
        chooseEvent(QStringLiteral("DEMO2026"));
        const auto helper = impatientHelper();
        const auto planned = todaysPlan(QStringLiteral("DEMO2026")).first();
        // The object's full size, read straight from the store before the fault is set.
        const auto size = qint64(getBody(*planned.file.fullpath, transferWaitMs).size());
        // The store announces the whole length and sends half: what a disk that fills up leaves.
        _servers->admin("objects/fault", {{"key", keyOf(planned.file)}, {"fault", {{"shortBody", true}}}});
        clearRequestLog();
        const qint64 free = 1000;
        HallDownloads downloads(helper, locate<EventBus>(), quickRetries([free](const QString &) { return free; }));
        QSignalSpy full(&downloads, &HallDownloads::diskFull);
        downloads.setPlan({planned});
        QTRY_VERIFY_WITH_TIMEOUT(getsOf(planned.file) >= 3 && downloads.files().failing, transferWaitMs);
        QCOMPARE(full.count(), 1);
        QCOMPARE(full[0][0].toLongLong(), size - free);
        QCOMPARE(downloads.disk().needed, size);
        QCOMPARE(downloads.disk().free, free);
        auto file = planned.file;
        // No copy of a body that arrived short.
        QVERIFY(!QFile::exists(helper->getFileSavePath(file)));
    }

    // The hall is destroyed while its download is stalled. When the transfer later ends, it must
    // not touch the hall, and no copy may be recorded.
    void aHallThatGoesLeavesItsRunningDownloadBehind()
    {
        AppRegistry registry;
        chooseEvent(QStringLiteral("DEMO2026"));
        const auto helper = impatientHelper();
        const auto planned = todaysPlan(QStringLiteral("DEMO2026")).first();
        _servers->admin("objects/fault", {{"key", keyOf(planned.file)}, {"fault", {{"stall", true}}}});
        // The hall's memory is overwritten once it is gone, as the allocator may do: the download's
        // end must not reach into it.
        alignas(HallDownloads) std::byte memory[sizeof(HallDownloads)];
        // Built in the test's own buffer, so its memory can be overwritten after destruction
        // without being freed.
        auto *downloads = new (memory) HallDownloads(helper, locate<EventBus>(), quickRetries());
        downloads->setPlan({planned});
        QTRY_COMPARE_WITH_TIMEOUT(helper->downloadingCount(), 1, transferWaitMs);
        downloads->~HallDownloads();
        // Every byte is overwritten, so nothing of the old hall's state remains for a late
        // callback to find.
        std::memset(memory, 0xff, sizeof memory);
        // The stalled transfer gives up after the helper's half second.
        QTRY_COMPARE_WITH_TIMEOUT(helper->downloadingCount(), 0, transferWaitMs);
        QTest::qWait(100);
        auto file = planned.file;
        // The failed transfer left no copy that counts as downloaded.
        QVERIFY(!helper->isFileDownloaded(file));
    }

    // The helper's root starts as the registry's documents folder. Writing a new folder to the
    // configuration does not move it by itself, even after update; taking up an event does.
    void eventChangesRefreshTheRoot()
    {
        AppRegistry registry;
        const auto helper = locate<DownloadFileHelper>();
        QCOMPARE(helper->rootPath(), std::optional(registry.documents.path()));
        QTemporaryDir elsewhere;
        runTask(locate<AppConfigService>()->write(QStringLiteral("_applicationDocumentsDirectoryPath"), elsewhere.path().toStdString()));
        // Without an event nothing changes; once an event is taken up the root is read again.
        helper->update();
        QCOMPARE(helper->rootPath(), std::optional(registry.documents.path()));
        runTask(fetchStavo(_servers->address("api") + QStringLiteral("/config/DEMO2026"), locate<EventTakeUp>()), 10000);
        QCOMPARE(helper->rootPath(), std::optional(elsewhere.path()));
    }
};

// Its own main lets the same program run either the tests or the hanging child process.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // Five arguments: the program, the flag, the documents folder, the address and the name.
    if (argc == 5 && QByteArray(argv[1]) == "--hang-while-downloading")
        return hangWhileDownloading(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    TestDownloads test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_downloads.moc"

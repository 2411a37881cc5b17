// Uploads of presentation files against the development servers: the object name, the pre-signed
// address (S3 and MinIO events), the streamed PUT, the topic written and the hall told; every
// fault of the upload path ends with its message, no announcement and the topic as it was.

#include "core/utilities/download_file_helper.h"
#include "core/utilities/file_storage_helper.h"
#include "core/utilities/mime_helper.h"
#include "core/utilities/send_topic_update_helper.h"
#include "core/utilities/topic_write_helper.h"
#include "support/file_sha256.h"
#include "support/http_test_server.h"
#include "support/speaker_room.h"
#include "ui/upload_dialog/upload_dialog_view_mdl.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

// Upper bound in milliseconds, 30 s, that runTask gets for each upload in runUpload and for the
// download back in awkwardNamesRoundTrip.
constexpr int uploadWaitMs = 30000;

// A file named `name` in `folder` with `size` random bytes.
QString writeRandomFile(const QString &folder, const QString &name, qint64 size)
{
    QFile file(folder + QLatin1Char('/') + name);
    // An empty path comes back when the file cannot be created; awkwardNamesRoundTrip checks for
    // it, while other callers pass the result straight to an upload.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The buffer starts uninitialised because the loop below overwrites every one of its `size`
    // bytes.
    QByteArray bytes(size, Qt::Uninitialized);
    for (auto &byte : bytes)
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    file.write(bytes);
    // The full path, folder plus name, which stays valid after the QFile closes on return.
    return file.fileName();
}

// An upload dialog's model over the registry's services, whose PUT gives up after `inactivity`.
std::shared_ptr<UploadDialogViewMdl> dialogModel(std::chrono::milliseconds inactivity = FileStorageHelper::inactivityTimeout)
{
    // Each model gets its own topic writer and topic-update helper. The file storage is a factory
    // that captures `inactivity` by value and builds a new FileStorageHelper on each call, so a
    // test can shorten the PUT timeout for one model only.
    return std::make_shared<UploadDialogViewMdl>(UploadDialogViewMdl::Services{
        .stavo = locate<Stavo>(),
        .downloadFileHelper = locate<DownloadFileHelper>(),
        .topicWriter = std::make_shared<TopicWriteHelper>(locate<Stavo>(), locate<NetworkClient>(), locate<AppConfigService>()),
        .topicUpdates = std::make_shared<SendTopicUpdateHelper>(locate<SocketHelper>(), 3s),
        .fileStorage = [inactivity] { return std::make_shared<FileStorageHelper>(locate<Stavo>(), locate<NetworkClient>(), locate<AppConfigService>(), locate<MimeResolver>(), inactivity); },
    });
}

// The demo speaker's first topic in the programme with both consent answers given.
Topic uploadableTopic(SpeakerRoom &room)
{
    // The first topic of "reg-speaker" that is in the schedule and whose allowRecord and consent
    // both equal true is taken; any other topic is skipped.
    for (const auto &topic : room.topicsOf(QStringLiteral("reg-speaker")))
        if (topic._isSchedule() && topic.allowRecord == true && topic.consent == true)
            return topic;
    // A default Topic when none qualifies; awkwardNamesRoundTrip catches this through its empty
    // id.
    return {};
}

// What an upload service answers; kept out of the test class, whose moc cannot read it.
const QByteArray uploadAddressAnswer = R"({"url":"http://127.0.0.1:9/stavo/a.pdf?X-Amz-Signature=1"})";

// Lists the fullpath of each file of the topic, or of each active one when `activeOnly` is set. A
// file without a fullpath adds an empty string, so the list keeps one entry per file counted.
QStringList filePaths(const Topic &topic, bool activeOnly)
{
    QStringList paths;
    for (const auto &file : topic.files)
        if (!activeOnly || file.isActive())
            paths << file.fullpath.value_or(QString());
    return paths;
}

} // namespace

// Qt Test runs the private slots in declaration order against one set of development servers,
// which initTestCase starts and cleanupTestCase stops.
class TestUploads : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;
    // The servers' access token, fetched once and given to every SpeakerRoom.
    QString _token;

    // Runs the dialog's upload to its end; the topic the page would have taken, if any.
    std::optional<Topic> runUpload(const std::shared_ptr<UploadDialogViewMdl> &model, const QString &path, const Topic &topic)
    {
        std::optional<Topic> saved;
        // `saved` is filled only if the model calls onTopicSaved before the task ends, so an empty
        // result means no topic was handed on.
        model->onTopicSaved = [&saved](const Topic &topic) { saved = topic; };
        runTask(model->uploadDoc(path, topic), uploadWaitMs);
        return saved;
    }

private Q_SLOTS:
    // If the servers do not come up or give no token, QVERIFY ends the whole test case here.
    void initTestCase()
    {
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
        _token = _servers->accessToken();
        QVERIFY(!_token.isEmpty());
    }
    void cleanupTestCase() { _servers.reset(); }
    // Runs after each test function, so a fault set by one row of faultsEndWithTheirMessage does
    // not reach the next row or test.
    void cleanup() { _servers->admin("uploads/clear-faults"); }

    void objectNames_data()
    {
        QTest::addColumn<QString>("sessionCode");
        // A sequence of -1 leaves topic.sequence unset rather than setting it to a value.
        QTest::addColumn<int>("sequence"); // -1: none
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // Traced: sequence 3 becomes "03", the date becomes 20240302, and hour 14 appears as 02 on
        // a 12-hour clock, followed by 05 and 09. The folder part "/home/a/" is dropped.
        QTest::newRow("described example") << "S12" << 3 << "2024-03-02T14:05:09" << "/home/a/talk.pptx" << "S12/03.20240302-020509.talk.pptx";
        // 02:05:09 gives the same name as 14:05:09, so the name does not tell morning from
        // afternoon.
        QTest::newRow("morning, same time part") << "S12" << 3 << "2024-03-02T02:05:09" << "/x/talk.pptx" << "S12/03.20240302-020509.talk.pptx";
        // Hour 0 is written as 12.
        QTest::newRow("noon and midnight") << "S1" << 7 << "2024-03-02T00:30:00" << "/x/a.pdf" << "S1/07.20240302-123000.a.pdf";
        QTest::newRow("three digits stay") << "S1" << 123 << "2024-03-02T12:30:00" << "/x/a.pdf" << "S1/123.20240302-123000.a.pdf";
        // With no code and no sequence, "SESSION_CODE" and "00" stand in, and 21:30 is written as
        // 093000.
        QTest::newRow("nothing known") << "" << -1 << "2024-03-02T21:30:00" << "/x/a.pdf" << "SESSION_CODE/00.20240302-093000.a.pdf";
        QTest::newRow("forbidden characters") << "S1" << 1 << "2024-03-02T09:30:00" << "/x/a<b>:c\"d\\e|f?g*h\tz.pdf"
                                              << "S1/01.20240302-093000.a_b__c_d_e_f_g_h_z.pdf";
        // Percent, hash, tilde, plus, spaces and non-Latin letters pass through unchanged.
        QTest::newRow("awkward but allowed") << "S1" << 1 << "2024-03-02T09:30:00" << "/x/100% #1 ~a+b 演示.pdf"
                                             << "S1/01.20240302-093000.100% #1 ~a+b 演示.pdf";
    }

    void objectNames()
    {
        QFETCH(QString, sessionCode);
        QFETCH(int, sequence);
        QFETCH(QString, time);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        Topic topic;
        // An empty code leaves sessionCode unset instead of storing an empty string.
        if (!sessionCode.isEmpty())
            topic.sessionCode = sessionCode;
        if (sequence >= 0)
            topic.sequence = sequence;
        QCOMPARE(topic.constructS3FileName(path, QDateTime::fromString(time, Qt::ISODate)), expected);
    }

    void awkwardNamesRoundTrip_data()
    {
        QTest::addColumn<QString>("eventId");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("storedName"); // the file name part of the object name
        const QList<std::pair<QString, QString>> names = {
            {QStringLiteral("plain.pdf"), QStringLiteral("plain.pdf")},
            {QStringLiteral("with space.pdf"), QStringLiteral("with space.pdf")},
            {QStringLiteral("a+b=c&d.pdf"), QStringLiteral("a+b=c&d.pdf")},
            {QStringLiteral("100% done.pdf"), QStringLiteral("100% done.pdf")},
            {QStringLiteral("#1 ~draft~.pptx"), QStringLiteral("#1 ~draft~.pptx")},
            {QStringLiteral("say 'hi' (final)!.pdf"), QStringLiteral("say 'hi' (final)!.pdf")},
            {QStringLiteral("Präsentation 演示.pdf"), QStringLiteral("Präsentation 演示.pdf")},
            {QStringLiteral("what?\"why\":now.pdf"), QStringLiteral("what__why__now.pdf")},
        };
        // Eight names for each of the two events give sixteen rows, each labelled with the event
        // and the name.
        for (const auto *event : {"DEMO2026", "DEMO2026M"})
            for (const auto &[name, stored] : names)
                QTest::addRow("%s %s", event, qPrintable(name)) << QString::fromLatin1(event) << name << stored;
    }

    // Stored under the expected object name, recorded on the topic, announced to the venue's hall
    // and downloaded back identical.
    void awkwardNamesRoundTrip()
    {
        QFETCH(QString, eventId);
        QFETCH(QString, fileName);
        QFETCH(QString, storedName);
        SpeakerRoom room(*_servers, eventId, _token);
        const auto topic = uploadableTopic(room);
        QVERIFY(topic.id);
        // The hall is joined before the upload so that hallUpdates can collect the announcement.
        QVERIFY(room.joinHall(*_servers, *topic.venue));
        QTemporaryDir folder;
        // 300 KiB plus 17 bytes, which is not a whole number of kibibytes.
        const auto path = writeRandomFile(folder.path(), fileName, 300 * 1024 + 17);
        QVERIFY(!path.isEmpty());

        auto model = dialogModel();
        QList<double> progress;
        // Records the model's progress on each notification. The static_cast holds because only
        // this UploadDialogViewMdl registers the callback.
        model->onNotifyFunctions.push_back([&progress](BaseViewMdl &m) { progress << static_cast<UploadDialogViewMdl &>(m).progress; });
        const auto saved = runUpload(model, path, topic);
        QVERIFY2(model->status == UploadStatus::success, qPrintable(model->errorText));
        QVERIFY(model->hallsWarning.isEmpty());
        // Progress must never go down between notifications.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QCOMPARE(progress.last(), 100.0);

        const auto file = *model->uploadedFile;
        // For code "S12" and sequence 3 the pattern is
        // ^S12/03\.\d{8}-(0[1-9]|1[0-2])\d{4}\.<escaped name>$, which allows hours from 01 to 12
        // only.
        const QRegularExpression shape(QStringLiteral("^%1/%2\\.\\d{8}-(0[1-9]|1[0-2])\\d{4}\\.%3$")
                                           .arg(QRegularExpression::escape(*topic.sessionCode),
                                                QStringLiteral("%1").arg(*topic.sequence, 2, 10, QLatin1Char('0')),
                                                QRegularExpression::escape(storedName)));
        QVERIFY2(shape.match(*file.name).hasMatch(), qPrintable(*file.name));
        // The stored address must carry no query, so the signature of the pre-signed address stays
        // off the record.
        QVERIFY(!file.fullpath->contains(QLatin1Char('?')));
        const auto folderName = locate<Stavo>()->getTargetFolder();
        // The address is fully decoded before comparing, so percent escapes for spaces, % or #
        // match the raw object name.
        QCOMPARE(QUrl::fromEncoded(file.fullpath->toUtf8()).path(QUrl::FullyDecoded),
                 QStringLiteral("/stavo/") + folderName + QLatin1Char('/') + *file.name);

        // Recorded on the topic the page takes and on the server.
        QVERIFY(saved);
        // The new path must be active both on the topic handed to the page and on the server's own
        // copy of the topic.
        QVERIFY(filePaths(*saved, true).contains(*file.fullpath));
        QVERIFY(filePaths(room.topic(*topic.id), true).contains(*file.fullpath));
        // The hall was told, with the new file.
        QTRY_COMPARE_WITH_TIMEOUT(room.hallUpdates.size(), 1, 10000);
        const auto &update = room.hallUpdates.first();
        QCOMPARE(update["sources"], Json::array({"speakerReadyRoom"}));
        const auto &payload = update["payload"][0];
        QCOMPARE(QString::fromStdString(payload["id"].get<std::string>()), *topic.id);
        // Both sides are JSON dumps, so quotes and non-ASCII characters in the path are escaped
        // the same way before the search.
        QVERIFY(QString::fromStdString(payload["files"].dump()).contains(QString::fromStdString(Json(file.fullpath->toStdString()).dump())));

        // Downloaded back identical, as the halls fetch it.
        auto copy = file;
        // The download works on a copy of the record. getFileSavePath then gives where it landed,
        // and the two SHA-256 hashes must match.
        runTask(locate<DownloadFileHelper>()->downloadFile(copy, {}), uploadWaitMs);
        QCOMPARE(fileSha256(locate<DownloadFileHelper>()->getFileSavePath(copy)), fileSha256(path));
    }

    void onlyOneFileWhenTheEventAllowsOne()
    {
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026-SINGLE"), _token);
        const auto topic = uploadableTopic(room);
        QTemporaryDir folder;
        auto first = dialogModel();
        // The first upload must succeed and hand a topic on.
        QVERIFY(runUpload(first, writeRandomFile(folder.path(), QStringLiteral("first.pdf"), 1000), topic));
        auto second = dialogModel();
        // The second upload starts from the topic as reread from the server, which already lists
        // the first file.
        const auto saved = runUpload(second, writeRandomFile(folder.path(), QStringLiteral("second.pdf"), 1000), room.topic(*topic.id));
        QVERIFY(saved);
        QCOMPARE(filePaths(*saved, true), QStringList{*second->uploadedFile->fullpath});
        QCOMPARE(filePaths(room.topic(*topic.id), true), QStringList{*second->uploadedFile->fullpath});
        // The first file is still among all files but is no longer active.
        QVERIFY(filePaths(room.topic(*topic.id), false).contains(*first->uploadedFile->fullpath));
    }

    void faultsEndWithTheirMessage_data()
    {
        QTest::addColumn<QString>("eventId");
        QTest::addColumn<QByteArray>("fault"); // JSON for /admin/uploads/fault
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expected"); // the start of errorText
        // An address answer without a url ends as "invalid session file", which is the same text
        // as an event without storage.
        QTest::newRow("no url") << "DEMO2026" << QByteArray(R"({"address":"noUrl"})") << "a.pdf" << "Exception: invalid session file.";
        // Only the exception type is fixed for a request that gets no answer.
        QTest::newRow("no answer to the address request") << "DEMO2026M" << QByteArray(R"({"address":"noAnswer"})") << "a.pdf" << "HttpException: ";
        QTest::newRow("upload refused 403") << "DEMO2026" << QByteArray(R"({"put":403})") << "a.pdf" << "HttpException: status 403 from PUT http";
        QTest::newRow("store fails 500") << "DEMO2026M" << QByteArray(R"({"put":500})") << "a.pdf" << "HttpException: status 500 from PUT http";
        QTest::newRow("connection cut") << "DEMO2026" << QByteArray(R"({"put":"cut"})") << "a.pdf" << "HttpException: The upload to http";
        // A cut connection and a stalled store both end with the same text.
        QTest::newRow("store stalls") << "DEMO2026" << QByteArray(R"({"put":"stall"})") << "a.pdf" << "HttpException: The upload to http";
        QTest::newRow("no storage") << "DEMO2026-NOSTORE" << QByteArray("{}") << "a.pdf" << "Exception: invalid session file.";
        // No fault is set for this row; only the unknown ".qqq" extension makes it fail.
        QTest::newRow("unknown type") << "DEMO2026" << QByteArray("{}") << "a.qqq" << "Exception: invalid contentType";
    }

    // Nothing announced, the topic unchanged on the server and for the page, no query in the text.
    void faultsEndWithTheirMessage()
    {
        QFETCH(QString, eventId);
        QFETCH(QByteArray, fault);
        QFETCH(QString, fileName);
        QFETCH(QString, expected);
        SpeakerRoom room(*_servers, eventId, _token);
        const auto topic = uploadableTopic(room);
        QVERIFY(room.joinHall(*_servers, *topic.venue));
        // The fault applies to this row only; cleanup clears it afterwards.
        _servers->admin("uploads/fault", Json::parse(fault.toStdString()));
        QTemporaryDir folder;
        // Large enough to fill the buffers of a stalled connection.
        const auto path = writeRandomFile(folder.path(), fileName, 24 * 1024 * 1024);
        // With 1.5 s of inactivity, the stalled PUT gives up well within uploadWaitMs.
        auto model = dialogModel(1500ms);
        const auto saved = runUpload(model, path, topic);
        QCOMPARE(model->status, UploadStatus::failed);
        QVERIFY2(model->errorText.startsWith(expected), qPrintable(model->errorText));
        // The error text must not contain the query of the pre-signed address.
        QVERIFY(!model->errorText.contains(QStringLiteral("X-Amz")));
        QVERIFY(!saved);
        // All files, inactive ones included, must match the topic as it was before the upload.
        QCOMPARE(filePaths(room.topic(*topic.id), false), filePaths(topic, false));
        // The 300 ms wait gives any late announcement time to arrive before checking that none
        // came.
        QTest::qWait(300);
        QVERIFY(room.hallUpdates.isEmpty());
    }

    // File and topic stored, the announcement lost: shown as uploaded, with the warning.
    void storedButNotAnnounced()
    {
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026"), _token);
        const auto topic = uploadableTopic(room);
        // The registry's SocketHelper is disposed before the model is built, so sending the topic
        // update fails while the upload and the topic write still go ahead.
        locate<SocketHelper>()->dispose();
        QTemporaryDir folder;
        auto model = dialogModel();
        const auto saved = runUpload(model, writeRandomFile(folder.path(), QStringLiteral("late.pdf"), 2000), topic);
        QCOMPARE(model->status, UploadStatus::success);
        QVERIFY(model->hallsWarning.contains(QStringLiteral("socket is null")));
        QVERIFY(saved);
        QVERIFY(filePaths(room.topic(*topic.id), true).contains(*model->uploadedFile->fullpath));
    }

    // Only the address request carries the sign-in; the pre-signed PUT does not.
    void addressRequestNeedsTheSignIn()
    {
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026"), _token);
        const auto topic = uploadableTopic(room);
        // The registry's NetworkClient is unregistered before the one holding a "forged" token is
        // registered in its place.
        Locator::instance().unregister<NetworkClient>();
        Locator::instance().registerSingleton<NetworkClient>(std::make_shared<NetworkClient>(locate<ConnectivityPlugin>(), std::make_shared<HeldToken>(QStringLiteral("forged"))));
        QTemporaryDir folder;
        auto model = dialogModel();
        runUpload(model, writeRandomFile(folder.path(), QStringLiteral("a.pdf"), 100), topic);
        QCOMPARE(model->status, UploadStatus::failed);
        // The failure happens at the address request, which is a POST, before any PUT is
        // attempted.
        QVERIFY2(model->errorText.contains(QStringLiteral("status 401 from POST")), qPrintable(model->errorText));
    }

    // The topic write and the address request go to a loopback server; the event's configuration
    // address (%1 the server's port, %2 another) decides whether they carry the operator's token.
    void tokenOnlyToTheApiOrigin_data()
    {
        QTest::addColumn<QString>("apiAddress");
        QTest::addColumn<bool>("withToken");
        QTest::newRow("same origin") << "http://127.0.0.1:%1/config/DEMO2026" << true;
        // Scheme and host are compared without regard to case.
        QTest::newRow("scheme and host in capitals") << "HTTP://127.0.0.1:%1/config/DEMO2026" << true;
        // A user part before the host does not change the origin.
        QTest::newRow("user information is no part of it") << "http://someone@127.0.0.1:%1/config" << true;
        QTest::newRow("other port") << "http://127.0.0.1:%2/config/DEMO2026" << false;
        // Without a port, http means port 80, which is not the test server's port.
        QTest::newRow("the scheme's own port") << "http://127.0.0.1/config/DEMO2026" << false;
        QTest::newRow("other scheme") << "https://127.0.0.1:%1/config/DEMO2026" << false;
        // "localhost" counts as a different host from 127.0.0.1.
        QTest::newRow("other name of the host") << "http://localhost:%1/config/DEMO2026" << false;
        QTest::newRow("host as a prefix") << "http://127.0.0.1.example:%1/config" << false;
        QTest::newRow("no scheme") << "127.0.0.1:%1/config" << false;
        QTest::newRow("not a web address") << "file:///config/DEMO2026" << false;
        // An empty configuration address never matches, so no token is sent.
        QTest::newRow("no event chosen") << "" << false;
    }

    void tokenOnlyToTheApiOrigin()
    {
        QFETCH(QString, apiAddress);
        QFETCH(bool, withToken);
        AppRegistry registry;
        HttpTestServer server;
        // Every request gets status 200 and the same address answer, whether it is the topic write
        // or the address request.
        server.handler = [](const HttpTestServer::Request &) { return HttpTestServer::Answer{200, uploadAddressAnswer}; };
        const auto port = QUrl(server.url(QStringLiteral("/"))).port();
        Locator::instance().unregister<NetworkClient>();
        Locator::instance().registerSingleton<NetworkClient>(
            std::make_shared<NetworkClient>(locate<ConnectivityPlugin>(), std::make_shared<HeldToken>(QStringLiteral("operator-token"))));
        const auto stavoUrl = QString(apiAddress).replace(QStringLiteral("%1"), QString::number(port)).replace(QStringLiteral("%2"), QString::number(port + 1));
        runTask(locate<AppConfigService>()->setStavoUrl(stavoUrl));
        // A fresh endpoint whose only set address is the topic URL, pointing at the test server.
        locate<Stavo>()->endpoint = StavoEndpoint();
        locate<Stavo>()->endpoint->topicUrl = server.url(QStringLiteral("/api/topics"));

        TopicWriteHelper writer(locate<Stavo>(), locate<NetworkClient>(), locate<AppConfigService>());
        Topic topic;
        topic.id = QStringLiteral("T1");
        // The topic carries nothing but its id "T1".
        const auto written = runTask(writer.updateTopicByApi(topic));
        QVERIFY(written && written->statusCode == 200);
        FileStorageHelper storage(locate<Stavo>(), locate<NetworkClient>(), locate<AppConfigService>(), locate<MimeResolver>());
        QVERIFY(runTask(storage.getFromSever(server.url(QStringLiteral("/api/upload-url")), Json::object())));

        // Exactly two requests must arrive: the topic write and the address request.
        QCOMPARE(server.received.size(), 2);
        for (const auto &request : server.received)
            QCOMPARE(request.headers.value("authorization"), withToken ? QByteArray("Bearer operator-token") : QByteArray());
    }
};

// Generates main, which runs the slots of TestUploads in order.
QTEST_MAIN(TestUploads)
#include "tst_uploads.moc"

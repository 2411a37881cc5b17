// Where downloaded copies go, which names and addresses are refused, how the MinIO address is
// built, which files are opened, and how a download reports its progress.

#include "core/models/download_status_event_bus.h"
#include "core/models/session.h"
#include "core/models/stavo.h"
#include "core/utilities/download.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/download_path_rules.h"
#include "core/utilities/file_open_policy.h"
#include "core/utilities/mime_helper.h"
#include "nv_app_config/app_config_service.h"
#include "nv_event_bus/event_bus.h"
#include "support/app_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Builds an active file with the given name; the default full path is an http address used where
// only the name matters to the test.
SessionFile named(const QString &name, const QString &fullpath = QStringLiteral("http://127.0.0.1:1/x"))
{
    SessionFile file;
    file.active = true;
    file.name = name;
    file.fullpath = fullpath;
    return file;
}

// Runs the call and returns the message of the NvException it threw, or an empty string when it
// returned normally; other exception types pass through.
QString failureOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const NvException &e) {
        return e.message();
    }
    return {};
}

// Rewrites the registered Stavo from a default Stavo's JSON with a fixed id and the given storage
// object, so later lookups through locate<Stavo>() see that storage.
void useStorage(const char *storage)
{
    const auto stavo = locate<Stavo>();
    auto json = Stavo().toJson();
    json["id"] = "cfg";
    json["storage"] = Json::parse(storage);
    stavo->fromJson(json);
}

// MinIO over plain http on port 9000, with the folder EVT placed before the object name.
const char *minioStorage = R"({"engine":"minio","minio":{"folder":"EVT","name":"stavo","endPoint":"files.example","port":9000,"useSSL":false}})";
// MinIO with SSL on and neither folder nor port: https on the default port, with the name right
// after the host.
const char *minioWithoutFolder = R"({"engine":"minio","minio":{"endPoint":"files.example","useSSL":true}})";
// S3 storage, whose stored full path is used unchanged.
const char *s3Storage = R"({"engine":"s3","config":{"folder":"EVT"}})";

} // namespace

// Slots that use locate<> create an AppRegistry first, whose documents folder is the root under
// which stavo/ copies are placed.
class TestDownloadPaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copiesLandInTheSessionFolder()
    {
        AppRegistry registry;
        const auto helper = locate<DownloadFileHelper>();
        // A name with one folder level keeps that level under stavo/, and the computed path is
        // also stored on the file as savePath.
        auto file = named(QStringLiteral("S01/03.20240501-093000.talk.pptx"));
        const auto root = QDir(registry.documents.path());
        const auto expected = QDir::toNativeSeparators(root.filePath(QStringLiteral("stavo/S01/03.20240501-093000.talk.pptx")));
        QCOMPARE(helper->getFileSavePath(file), expected);
        QCOMPARE(file.savePath, std::optional(expected));
        // The partial copy stays in the same folder, with downloading_ put before the last segment
        // only.
        QCOMPARE(helper->getDownloadingSavePath(expected),
                 QDir::toNativeSeparators(root.filePath(QStringLiteral("stavo/S01/downloading_03.20240501-093000.talk.pptx"))));
        auto flat = named(QStringLiteral("talk.pdf"));
        // A name without a folder lands directly in stavo/.
        QCOMPARE(helper->getFileSavePath(flat), QDir::toNativeSeparators(root.filePath(QStringLiteral("stavo/talk.pdf"))));
        QCOMPARE(helper->getSessionFolderPath(QStringLiteral("S01")), QDir::toNativeSeparators(root.filePath(QStringLiteral("stavo/S01"))));
    }

    void hostileNamesAreRefused_data()
    {
        // Each row is a name the path rules must reject: paths leading out of the root, absolute
        // or drive paths, backslashes, characters or trailing dots and spaces Windows does not
        // allow, reserved device names in any case and with an extension, and the top folders
        // image_cache and install_package.
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("parent") << QStringLiteral("../evil.pdf");
        QTest::newRow("parent inside") << QStringLiteral("S01/../../evil.pdf");
        QTest::newRow("dot") << QStringLiteral("./talk.pdf");
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd");
        QTest::newRow("empty segment") << QStringLiteral("S01//talk.pdf");
        QTest::newRow("trailing slash") << QStringLiteral("S01/");
        QTest::newRow("drive letter") << QStringLiteral("C:/Windows/evil.dll");
        QTest::newRow("drive relative") << QStringLiteral("C:evil.pdf");
        QTest::newRow("backslash") << QStringLiteral("S01\\..\\..\\evil.pdf");
        QTest::newRow("UNC") << QStringLiteral("\\\\server\\share\\evil.pdf");
        QTest::newRow("colon stream") << QStringLiteral("S01/talk.pdf:hidden");
        QTest::newRow("question mark") << QStringLiteral("S01/what?.pdf");
        QTest::newRow("angle bracket") << QStringLiteral("S01/a<b.pdf");
        QTest::newRow("pipe") << QStringLiteral("S01/a|b.pdf");
        QTest::newRow("quote") << QStringLiteral("S01/a\"b.pdf");
        QTest::newRow("star") << QStringLiteral("S01/*.pdf");
        QTest::newRow("control character") << QStringLiteral("S01/a\nb.pdf");
        QTest::newRow("trailing dot") << QStringLiteral("S01./talk.pdf");
        QTest::newRow("trailing space") << QStringLiteral("S01/talk.pdf ");
        QTest::newRow("device") << QStringLiteral("CON");
        QTest::newRow("device with extension") << QStringLiteral("S01/nul.pdf");
        QTest::newRow("device in lower case") << QStringLiteral("com1/talk.pdf");
        QTest::newRow("printer port") << QStringLiteral("S01/LPT9.txt");
        QTest::newRow("image cache") << QStringLiteral("image_cache/logo.png");
        QTest::newRow("installer folder") << QStringLiteral("install_package/setup.exe");
        QTest::newRow("installer folder in capitals") << QStringLiteral("INSTALL_PACKAGE/setup.exe");
    }
    void hostileNamesAreRefused()
    {
        QFETCH(QString, name);
        AppRegistry registry;
        const auto helper = locate<DownloadFileHelper>();
        auto file = named(name);
        // The same name is refused as a file name, as a session folder, and as a session code.
        QCOMPARE(failureOf([&] { helper->getFileSavePath(file); }), QStringLiteral("invalid file name"));
        QCOMPARE(failureOf([&] { helper->getSessionFolderPath(name); }), QStringLiteral("invalid file name"));
        Session session;
        session.code = name;
        // Only non-empty rows are also tried as a session code; the empty row covers the helper
        // calls alone.
        if (!name.isEmpty())
            QCOMPARE(failureOf([&] { session.getFileSavePath(); }), QStringLiteral("invalid file name"));
    }

    // Such a file would pass for the partial copy of another one, and every clean-up deletes it.
    void partialCopyNamesAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("in a session folder") << QStringLiteral("S01/downloading_03.20240501-093000.talk.pptx");
        QTest::newRow("without folder") << QStringLiteral("downloading_talk.pdf");
        // The downloading_ prefix is matched regardless of case and only on the last segment, as
        // the kept names below show.
        QTest::newRow("in capitals") << QStringLiteral("S01/DOWNLOADING_talk.pdf");
    }
    void partialCopyNamesAreRefused()
    {
        QFETCH(QString, name);
        AppRegistry registry;
        auto file = named(name);
        QCOMPARE(failureOf([&] { locate<DownloadFileHelper>()->getFileSavePath(file); }), QStringLiteral("invalid file name"));
    }

    void unusualButHarmlessNamesAreKept_data()
    {
        QTest::addColumn<QString>("name");
        // Each name comes close to a refused pattern without matching it: dots inside a segment
        // but not a whole .. segment, a device name inside a longer name, or a reserved folder or
        // partial prefix where the rules do not look.
        QTest::newRow("spaces and hash") << QStringLiteral("S 01/01.x.a#b %c.pdf");
        QTest::newRow("dots inside") << QStringLiteral("S01/..talk..pdf");
        QTest::newRow("device name as a prefix") << QStringLiteral("S01/CONSOLE.pdf");
        QTest::newRow("non-Latin") << QStringLiteral("S01/演講.pptx");
        QTest::newRow("folder named like a reserved one, deeper") << QStringLiteral("S01/image_cache/logo.png");
        QTest::newRow("folder named like a partial copy") << QStringLiteral("downloading_S01/talk.pdf");
        QTest::newRow("partial prefix inside the name") << QStringLiteral("S01/01.x.downloading_talk.pdf");
    }
    void unusualButHarmlessNamesAreKept()
    {
        QFETCH(QString, name);
        AppRegistry registry;
        auto file = named(name);
        const auto path = locate<DownloadFileHelper>()->getFileSavePath(file);
        // The path stays under stavo/ and ends with the name as given, with native separators, so
        // nothing in the name was changed or encoded.
        QVERIFY(path.startsWith(QDir::toNativeSeparators(QDir(registry.documents.path()).filePath(QStringLiteral("stavo/")))));
        QVERIFY(path.endsWith(QDir::toNativeSeparators(name)));
    }

    void withoutRootNothingIsComputed()
    {
        AppRegistry registry;
        // An empty documents root written to the app config, followed by update() on the helper,
        // leaves the helper without a root, so both the path call and the download fail.
        runTask(locate<AppConfigService>()->write(QStringLiteral("_applicationDocumentsDirectoryPath"), QString().toStdString()));
        useStorage(s3Storage);
        const auto helper = locate<DownloadFileHelper>();
        helper->update();
        auto file = named(QStringLiteral("S01/talk.pdf"));
        QCOMPARE(failureOf([&] { helper->getFileSavePath(file); }), QStringLiteral("invalid file helper"));
        DownloadCallbacks callbacks;
        // The download reports Invalid with a capital I, unlike the path call, and failureOf
        // compares exact text.
        QCOMPARE(failureOf([&] { runTask(helper->downloadFile(file, callbacks)); }), QStringLiteral("Invalid file helper"));
    }

    void minioAddressEncodesEachNameSegment_data()
    {
        QTest::addColumn<QString>("storage");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        const auto fullpath = QStringLiteral("https://s3.example/stavo/EVT/S01/01.x.talk.pdf");
        // For MinIO the address is rebuilt from the storage settings and the file name, not from
        // the stored full path; only S3 keeps the stored one.
        QTest::newRow("plain") << QString::fromLatin1(minioStorage) << QStringLiteral("S01/01.x.talk.pdf")
                               << QStringLiteral("http://files.example:9000/EVT/S01/01.x.talk.pdf");
        // Each name segment is percent-encoded on its own, so # becomes %23, ? %3F, % %25 and
        // space %20, while the slashes between segments stay.
        QTest::newRow("hash, question mark, percent, space") << QString::fromLatin1(minioStorage) << QStringLiteral("S01/01.x.a#b?c%d e.pdf")
                                                             << QStringLiteral("http://files.example:9000/EVT/S01/01.x.a%23b%3Fc%25d%20e.pdf");
        QTest::newRow("no folder") << QString::fromLatin1(minioWithoutFolder) << QStringLiteral("S01/talk.pdf")
                                   << QStringLiteral("https://files.example/S01/talk.pdf");
        QTest::newRow("S3 keeps the stored address") << QString::fromLatin1(s3Storage) << QStringLiteral("S01/01.x.talk.pdf") << fullpath;
    }
    void minioAddressEncodesEachNameSegment()
    {
        QFETCH(QString, storage);
        QFETCH(QString, name);
        QFETCH(QString, address);
        AppRegistry registry;
        useStorage(storage.toUtf8().constData());
        const auto file = named(name, QStringLiteral("https://s3.example/stavo/EVT/S01/01.x.talk.pdf"));
        const auto fixed = locate<DownloadFileHelper>()->fixDownloadUrl(*file.fullpath, file);
        QCOMPARE(fixed, address);
        // Read back, the path names exactly the object.
        QCOMPARE(QUrl(fixed, QUrl::StrictMode).path(QUrl::FullyDecoded).section(QLatin1Char('/'), -name.count(QLatin1Char('/')) - 1), name);
    }

    void onlyHttpAddressesAreFetched_data()
    {
        // Each row is an address that is not http or https with a host; the download must fail
        // before anything is written.
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/x.pdf");
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)");
        QTest::newRow("data") << QStringLiteral("data:text/plain,hello");
        QTest::newRow("relative") << QStringLiteral("S01/x.pdf");
        QTest::newRow("no host") << QStringLiteral("http:///x.pdf");
        QTest::newRow("empty") << QString();
    }
    void onlyHttpAddressesAreFetched()
    {
        QFETCH(QString, address);
        AppRegistry registry;
        useStorage(s3Storage);
        const auto helper = locate<DownloadFileHelper>();
        DownloadCallbacks callbacks;
        QCOMPARE(failureOf([&] { runTask(helper->downloadFile(named(QStringLiteral("S01/x.pdf"), address), callbacks)); }),
                 QStringLiteral("invalid download url"));
        // The session folder may exist but must hold no file, and no download is left counted as
        // running.
        QVERIFY(!QDir(registry.documents.filePath(QStringLiteral("stavo/S01"))).exists()
                || QDir(registry.documents.filePath(QStringLiteral("stavo/S01"))).isEmpty());
        QCOMPARE(helper->downloadingCount(), 0);
    }

    void programsAndForeignTypesAreNotOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("accepted");
        QTest::addColumn<bool>("opened");
        // Accepted types may be bare extensions, extensions with a leading dot, or media types;
        // names match them regardless of case, as the rows below show.
        const QStringList event{QStringLiteral("pdf"), QStringLiteral("pptx"), QStringLiteral("mp4")};
        // The same types as an event may list them: media types, as the upload check reads them.
        const QStringList mediaTypes{QStringLiteral("application/pdf"),
                                     QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"),
                                     QStringLiteral("video/mp4")};
        QTest::newRow("pdf, accepted") << QStringLiteral("talk.pdf") << event << true;
        QTest::newRow("PPTX in capitals") << QStringLiteral("TALK.PPTX") << event << true;
        QTest::newRow("extension with its dot") << QStringLiteral("talk.pdf") << QStringList{QStringLiteral(".pdf")} << true;
        QTest::newRow("no list accepts documents") << QStringLiteral("talk.docx") << QStringList() << true;
        QTest::newRow("outside the list") << QStringLiteral("talk.docx") << event << false;
        QTest::newRow("media type, pdf") << QStringLiteral("talk.pdf") << mediaTypes << true;
        QTest::newRow("media type, PPTX in capitals") << QStringLiteral("TALK.PPTX") << mediaTypes << true;
        QTest::newRow("media type, mp4") << QStringLiteral("clip.mp4") << mediaTypes << true;
        QTest::newRow("media type, outside the list") << QStringLiteral("talk.docx") << mediaTypes << false;
        // When only media types are listed, a name without an extension matches none of them and
        // is refused.
        QTest::newRow("media type, no extension") << QStringLiteral("README") << mediaTypes << false;
        QTest::newRow("both forms") << QStringLiteral("clip.mp4") << QStringList{QStringLiteral("pdf"), QStringLiteral("video/mp4")} << true;
        // An empty list accepts documents, but programs, scripts, shortcuts and installers are
        // refused whatever the list holds, and a double extension is judged by its last part.
        QTest::newRow("exe") << QStringLiteral("talk.exe") << QStringList() << false;
        QTest::newRow("double extension") << QStringLiteral("talk.pdf.exe") << QStringList() << false;
        QTest::newRow("batch") << QStringLiteral("run.BAT") << QStringList() << false;
        QTest::newRow("PowerShell") << QStringLiteral("x.ps1") << QStringList() << false;
        QTest::newRow("script host") << QStringLiteral("x.vbs") << QStringList() << false;
        QTest::newRow("shortcut") << QStringLiteral("x.lnk") << QStringList() << false;
        QTest::newRow("installer") << QStringLiteral("x.msi") << QStringList() << false;
        QTest::newRow("shell script") << QStringLiteral("x.sh") << QStringList() << false;
        QTest::newRow("even when the event lists it") << QStringLiteral("x.exe") << QStringList{QStringLiteral("exe")} << false;
    }
    void programsAndForeignTypesAreNotOpened()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, accepted);
        QFETCH(bool, opened);
        const MimeResolver types;
        // The check passes on a path that does not exist, so these rows are decided from the name
        // and the list alone; an empty failure message means the file would be opened.
        QCOMPARE(failureOf([&] { FileOpenPolicy::check(QStringLiteral("/nowhere/") + name, accepted, types); }).isEmpty(), opened);
    }

    void aProgramNamedLikeADocumentIsNotOpened()
    {
        // A shell script saved under a .pdf name is refused even with an empty list, so the check
        // reads the file's content as well as its name.
        QTemporaryDir folder;
        const auto path = folder.filePath(QStringLiteral("talk.pdf"));
        QFile program(path);
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write(QByteArray("#!/bin/sh\necho owned\n"));
        program.close();
        QVERIFY(!failureOf([&] { FileOpenPolicy::check(path, {}, MimeResolver()); }).isEmpty());
    }

    void progressRepliesComeAtCheckpoints()
    {
        AppRegistry registry;
        const auto bus = locate<EventBus>();
        const auto helper = locate<DownloadFileHelper>();
        QList<DownloadStatus> replies;
        // Collects every status published on the bus; the subscription is cancelled at the end
        // because the lambda captures locals by reference.
        std::function<void(const DownloadStatusEventBusRep &)> listen = [&](const DownloadStatusEventBusRep &rep) { replies << rep.status; };
        auto subscription = bus->on<DownloadStatusEventBusRep>(listen);
        auto download = std::make_shared<Download>(bus, named(QStringLiteral("S01/a.pdf")), QStringLiteral("tag"), helper);
        download->registerOnBus();
        // Received counts of 5, 12, 20, 20, 35 and 100 out of 100 give exactly two replies, both
        // at 20 percent. The last checkpoint ends at 30, while the file's process still reaches
        // 100.
        for (const auto received : {5, 12, 20, 20, 35, 100})
            download->onProgress(received, 100);
        // QTRY_COMPARE spins the event loop until two replies arrive or it times out, since
        // replies come through the bus and not inside onProgress.
        QTRY_COMPARE(replies.size(), 2);
        QCoreApplication::processEvents(); // anything still queued arrives
        QCOMPARE(replies.size(), 2);
        QCOMPARE(replies.at(0).downloadingProgress, 20.0);
        QCOMPARE(replies.at(1).downloadingProgress, 20.0);
        QCOMPARE(download->checkpoints().last(), 30);
        QCOMPARE(download->file().process, 100.0);

        // Without a length the progress stays at nothing, and no reply is sent.
        download->onProgress(1000, -1);
        // A negative total also leaves totalBytes at zero rather than at the received count.
        QCOMPARE(download->progress(), 0.0);
        QCOMPARE(download->totalBytes(), qint64(0));
        subscription.cancel();
    }
};

QTEST_GUILESS_MAIN(TestDownloadPaths)
#include "tst_download_paths.moc"

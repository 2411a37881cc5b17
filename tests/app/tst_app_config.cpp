/*
 * Tests the configuration service over a temporary documents folder: each start builds the service
 * on a new store and network manager, lifts the asset's "windows" object to the top level and runs
 * initAppConfig. A second start after a locator reset reuses the folder, so persistence shows in
 * what it reads: the device UUID, stored overrides and per-event hall venues, while the client
 * secret stays in memory only. Further cases serve a remote configuration and provider list from a
 * local HTTP server, check that failing remote layers leave start-up going, count requests, check
 * merging, and check the paths setupAppConfig and setupDocstore produce.
 */
#include "core/models/session.h"
#include "core/utilities/path_helper.h"
#include "locator/app_config.h"
#include "locator/setup_docstore.h"
#include "support/http_test_server.h"
#include "support/run_task.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The shipped asset for most cases: plain keys plus a "windows" object that start() lifts to the
// top level; its appBucketPrefix is what the failure cases expect when the remote layer is
// dropped.
const char *asset = R"({"hostDirectory":"stavo/db","appBucketPrefix":"http://127.0.0.1:1/eventid/","OAUTH_SCOPES":["openid"],)"
                    R"("windows":{"OAUTH_CLIENT_ID":"desk","OAUTH_CLIENT_SECRET":"s3cr3t","OAUTH_REDIRECT_URI":"http://127.0.0.1:2/cb"}})";

// What the configuration store file holds, as a map of key to value.
Json stored(const QString &directory)
{
    // Opens a second store on the same folder, so the result shows what reached the file rather
    // than what a running service holds in memory.
    AppConfigDocstore store(directory);
    return runTask(store.getAsMap());
}

QString text(const Json &value)
{
    // Anything not a string, a missing key read as null included, gives an empty QString, so a
    // missing value compares as "".
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// The smallest record setupDocstore can be instantiated with; only the id goes through JSON and
// back.
struct StoredRecord : RepoData {
    QString id;
    static StoredRecord fromJson(const Json &json)
    {
        StoredRecord r;
        r.id = text(json.value("id", Json()));
        return r;
    }
    Json toJson() const override { return Json{{"id", id.toStdString()}}; }
};


// Counts each request handed to the manager before any network work, so a request to a host that
// never answers still counts once.
class CountingNetworkAccess : public QNetworkAccessManager {
public:
    int requests = 0;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        ++requests;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// %1 is replaced with the test server's providers URL, which the service then fetches as its
// second request.
const char *remoteConfig = R"({"appBucketPrefix":"https://remote/","oAuthProviderUrl":"%1"})";
// Two entries share a provider name and only one is active; remoteConfigurationAndProviders
// expects "x" to read 3, from the active one, and "tenantCode" to read null.
const char *providerList = R"({"data":[{"provider":"Other","active":true,"x":1},{"provider":"Norvake","active":false,"x":2},)"
                            R"({"provider":"Norvake","active":true,"x":3,"tenantCode":"T1"}]})";
// The literal PROVIDERS is replaced with the providers URL in the failure case that serves this
// body.
const char *keptRemoteConfig = R"({"appBucketPrefix":"https://kept/","oAuthProviderUrl":"PROVIDERS"})";
// No entry with the provider name the service picks, so the provider step finds nothing to merge.
const char *otherProviderOnly = R"({"data":[{"provider":"Other","active":true}]})";
// Merging mergeUpdate over mergeBase keeps "a", adds "b" and replaces "windows" whole: "y" is gone
// rather than kept beside the new "x".
const char *mergeBase = R"({"a":1,"windows":{"x":1,"y":2}})";
const char *mergeUpdate = R"({"windows":{"x":5},"b":2})";
const char *mergeResult = R"({"a":1,"windows":{"x":5},"b":2})";

} // namespace

class TestAppConfig : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _documents;
    QString documents() const { return _documents->path(); }

    // One start of the program's configuration, with `assetText` as the shipped asset.
    std::shared_ptr<AppConfigService> start(std::optional<QString> assetText, std::shared_ptr<QNetworkAccessManager> http = {})
    {
        // Each start gets a new store object and, unless one is passed, a new network manager;
        // only the folder carries state from one start to the next.
        auto service = std::make_shared<AppConfigService>(std::make_shared<AppConfigDocstore>(documents()),
                                                          http ? http : std::make_shared<QNetworkAccessManager>(), assetText);
        // The callback copies each key of the asset's "windows" object to the top level, which is
        // how OAUTH_CLIENT_ID ends up as a top-level key in the store.
        runTask(service->init([](AppConfigService &s) {
            const auto windows = s.read(QStringLiteral("windows"));
            if (windows.is_object())
                for (const auto &[key, value] : windows.items())
                    s.appConfigMap().write(QString::fromStdString(key), value);
        }));
        // initAppConfig runs only after init has finished, on the same service and folder.
        runTask(initAppConfig(service, documents()));
        return service;
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test runs init before every test function: a new temporary folder and an emptied
        // locator keep each case from seeing another's store or services.
        _documents = std::make_unique<QTemporaryDir>();
        Locator::instance().reset();
    }

    void firstAndSecondStart()
    {
        auto first = start(QString::fromUtf8(asset));
        // The first start creates the store file in the documents folder.
        QVERIFY(QFile::exists(QDir(documents()).filePath(QStringLiteral("app_config_docstore.db"))));
        const auto uuid = first->deviceUUID();
        QVERIFY(uuid);
        // A version 4 UUID in lower case without braces: the third group starts with 4 and the
        // fourth with 8, 9, a or b.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")).match(*uuid).hasMatch());

        auto onDisk = stored(documents());
        // The documents folder path is itself written to the store.
        QCOMPARE(text(onDisk["_applicationDocumentsDirectoryPath"]), documents());
        QCOMPARE(text(onDisk["hostDirectory"]), QStringLiteral("stavo/db"));
        QCOMPARE(text(onDisk["OAUTH_CLIENT_ID"]), QStringLiteral("desk"));
        // The secret stays in memory and never reaches the store.
        QVERIFY(!onDisk.contains("OAUTH_CLIENT_SECRET"));
        QVERIFY(!onDisk["windows"].contains("OAUTH_CLIENT_SECRET"));
        QCOMPARE(text(first->read(QStringLiteral("OAUTH_CLIENT_SECRET"))), QStringLiteral("s3cr3t"));
        // Reads the raw file, so the check covers every record and key, not only those read back
        // through the store.
        QFile file(QDir(documents()).filePath(QStringLiteral("app_config_docstore.db")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("s3cr3t"));

        // Second start: the device keeps its identifier, and the secret is in memory again.
        Locator::instance().reset();
        // A second start over the same folder after the locator reset stands for the program being
        // started again.
        auto second = start(QString::fromUtf8(asset));
        QCOMPARE(second->deviceUUID(), uuid);
        QCOMPARE(text(second->read(QStringLiteral("OAUTH_CLIENT_SECRET"))), QStringLiteral("s3cr3t"));
        // In memory the nested "windows" object still carries the secret, while its stored copy
        // does not.
        QCOMPARE(text(second->read(QStringLiteral("windows"))["OAUTH_CLIENT_SECRET"]), QStringLiteral("s3cr3t"));
        QVERIFY(!stored(documents())["windows"].contains("OAUTH_CLIENT_SECRET"));
    }

    void storedValuesOverrideTheAsset()
    {
        auto first = start(QString::fromUtf8(asset));
        // Writes made through the running service must win over the asset on the next start.
        runTask(first->write(QStringLiteral("hostDirectory"), "elsewhere"));
        // eventID is written as null twice to check that writing a key again does not add a
        // record.
        runTask(first->write(QStringLiteral("eventID"), nullptr));
        runTask(first->write(QStringLiteral("eventID"), nullptr));
        // The locale is stored split into language and country codes, read back below as "zh" and
        // "TW".
        runTask(first->setLocale(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan)));

        auto second = start(QString::fromUtf8(asset));
        QCOMPARE(text(second->read(QStringLiteral("hostDirectory"))), QStringLiteral("elsewhere"));
        QVERIFY(second->read(QStringLiteral("eventID")).is_null());
        QCOMPARE(text(second->read(QStringLiteral("languageCode"))), QStringLiteral("zh"));
        QCOMPARE(text(second->read(QStringLiteral("countryCode"))), QStringLiteral("TW"));

        // One record per key, even written twice; a null value is kept as null.
        AppConfigDocstore store(documents());
        auto *db = runTask(store.getDB());
        // Exactly one record for eventID despite the two writes.
        QCOMPARE(db->count(AppConfigDocstore::storeName, Filter::equals(QStringLiteral("key"), "eventID")), 1);
        QVERIFY(db->findFirst(AppConfigDocstore::storeName, Filter::equals(QStringLiteral("key"), "eventID"))->second["value"].is_null());
    }

    void hallSetupIsKeptPerEvent()
    {
        auto first = start(QString::fromUtf8(asset));
        // No venue for an event never set, and following the programme is off until set.
        QCOMPARE(first->hallVenueId(QStringLiteral("EV1")), std::nullopt);
        QVERIFY(!first->followProgramme());
        runTask(first->setHallVenueId(QStringLiteral("EV1"), QStringLiteral("hall-a")));
        runTask(first->setHallVenueId(QStringLiteral("EV2"), QStringLiteral("hall-b")));
        // Setting nullopt clears EV2's venue, so the next start reads nothing for it while EV1
        // keeps its own.
        runTask(first->setHallVenueId(QStringLiteral("EV2"), std::nullopt));
        runTask(first->setFollowProgramme(true));

        Locator::instance().reset();
        auto second = start(QString::fromUtf8(asset));
        QCOMPARE(second->hallVenueId(QStringLiteral("EV1")), QStringLiteral("hall-a"));
        QCOMPARE(second->hallVenueId(QStringLiteral("EV2")), std::nullopt);
        QVERIFY(second->followProgramme());
    }

    void remoteConfigurationAndProviders()
    {
        // A local HTTP server that answers only the paths registered on it and records the paths
        // requested.
        HttpTestServer server;
        server.answer(QStringLiteral("/remote.json"),
                      {200, QString::fromUtf8(remoteConfig)
                                .arg(server.url(QStringLiteral("/providers"))).toUtf8()});
        server.answer(QStringLiteral("/providers"),
                      {200, providerList});
        // Inserts an appConfigUrl key in front of "hostDirectory" in the asset text, so the asset
        // points at the test server's remote configuration.
        const auto withRemote = QString::fromUtf8(asset).replace(QStringLiteral("\"hostDirectory\""),
                                                                 QStringLiteral("\"appConfigUrl\":\"%1\",\"hostDirectory\"").arg(server.url(QStringLiteral("/remote.json"))));
        auto service = start(withRemote);
        // The remote prefix replaces the asset's one.
        QCOMPARE(text(service->read(QStringLiteral("appBucketPrefix"))), QStringLiteral("https://remote/"));
        QCOMPARE(service->read(QStringLiteral("x")), Json(3));
        QVERIFY(service->read(QStringLiteral("tenantCode")).is_null());
        // The merged remote value is persisted, not only held in memory.
        QCOMPARE(text(stored(documents())["appBucketPrefix"]), QStringLiteral("https://remote/"));
        // Exactly two requests, the remote configuration before the provider list.
        QCOMPARE(server.requests(), (QStringList{QStringLiteral("/remote.json"), QStringLiteral("/providers")}));
    }

    // Each row serves another answer for the remote configuration; expectedPrefix is the asset's
    // prefix when the remote layer is dropped, and the remote one when it was merged before the
    // provider step found no match.
    void remoteFailuresAreLoggedAndIgnored_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expectedPrefix"); // what stays of the remote layer
        QTest::newRow("not found") << 404 << QByteArray("{}") << QStringLiteral("http://127.0.0.1:1/eventid/");
        QTest::newRow("not an object") << 200 << QByteArray("[1,2]") << QStringLiteral("http://127.0.0.1:1/eventid/");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QStringLiteral("http://127.0.0.1:1/eventid/");
        QTest::newRow("merged, then no matching provider") << 200
                                                           << QByteArray(keptRemoteConfig)
                                                           << QStringLiteral("https://kept/");
    }

    void remoteFailuresAreLoggedAndIgnored()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expectedPrefix);
        HttpTestServer server;
        // The replacement only changes the last row's body; the other bodies hold no PROVIDERS
        // text.
        server.answer(QStringLiteral("/remote.json"), {status, body.replace("PROVIDERS", server.url(QStringLiteral("/providers")).toUtf8())});
        server.answer(QStringLiteral("/providers"), {200, otherProviderOnly});
        const auto withRemote = QString::fromUtf8(asset).replace(QStringLiteral("\"hostDirectory\""),
                                                                 QStringLiteral("\"appConfigUrl\":\"%1\",\"hostDirectory\"").arg(server.url(QStringLiteral("/remote.json"))));
        auto service = start(withRemote);
        QCOMPARE(text(service->read(QStringLiteral("appBucketPrefix"))), expectedPrefix);
        QVERIFY(service->deviceUUID()); // start-up went on
    }

    void unreachableRemoteIsIgnored()
    {
        // The test treats this address as unreachable; start-up must still end with the asset's
        // values.
        const auto withRemote = QString::fromUtf8(asset).replace(QStringLiteral("\"hostDirectory\""),
                                                                 QStringLiteral("\"appConfigUrl\":\"http://127.0.0.1:9/x\",\"hostDirectory\""));
        QCOMPARE(text(start(withRemote)->read(QStringLiteral("hostDirectory"))), QStringLiteral("stavo/db"));
    }

    // Every request the configuration makes goes through the manager it is given.
    void requestsOnlyWhatIsConfigured_data()
    {
        QTest::addColumn<std::optional<QString>>("assetText");
        QTest::addColumn<int>("requests");
        // Without an asset there is nothing to fetch, so no request at all.
        QTest::newRow("empty asset and store") << std::optional<QString>() << 0;
        QTest::newRow("asset without remote") << std::optional<QString>(QString::fromUtf8(asset)) << 0;
        // Only an appConfigUrl causes a request, and just one here, since a failed fetch yields no
        // providers URL to follow.
        QTest::newRow("asset with remote") << std::optional<QString>(QString::fromUtf8(asset).replace(
            QStringLiteral("\"hostDirectory\""), QStringLiteral("\"appConfigUrl\":\"http://127.0.0.1:9/x\",\"hostDirectory\"")))
                                           << 1;
    }

    void requestsOnlyWhatIsConfigured()
    {
        QFETCH(std::optional<QString>, assetText);
        QFETCH(int, requests);
        auto http = std::make_shared<CountingNetworkAccess>();
        auto service = start(assetText, http);
        // Read after start() has run both init and initAppConfig, so the count covers the whole
        // start.
        QCOMPARE(http->requests, requests);
        QVERIFY(service->deviceUUID());
    }

    void mergeReplacesNestedMapsWhole()
    {
        AppConfig config;
        config.merge(Json::parse(mergeBase));
        config.merge(Json::parse(mergeUpdate));
        // The comparison is on dumped text, so key order counts as well as content.
        QCOMPARE(QString::fromStdString(config.map().dump()), QString::fromUtf8(mergeResult));
    }

    void setupRegistersStoreAndServiceAndDbDirectory()
    {
        // The shipped asset, from the build's data folder.
        const auto config = runTask(setupAppConfig(documents()));
        // setupAppConfig reads the asset shipped with the build, whose hostDirectory differs from
        // the test asset's.
        QCOMPARE(text(config["hostDirectory"]), QStringLiteral("stavo_data"));
        QVERIFY(config["OAUTH_SCOPES"].is_array());
        QVERIFY(Locator::instance().isRegistered<AppConfigDocstore>());
        QVERIFY(Locator::instance().isRegistered<AppConfigService>());
        QVERIFY(config.is_object());

        // hostDirectory is changed in memory only, before setupDocstore, which builds the store
        // path from it: documents/per/event/chat.db.
        locate<AppConfigService>()->appConfigMap().write(QStringLiteral("hostDirectory"), "per/event");
        runTask(setupDocstore<StoredRecord, RepoQuery>(QStringLiteral("chat"), &StoredRecord::fromJson));
        const auto client = locate<DocstoreClient<StoredRecord, RepoQuery>>();
        // The folder is made at setup even though the database file is not.
        QVERIFY(QDir(QDir(documents()).filePath(QStringLiteral("per/event"))).exists());
        QCOMPARE(client->_fixPath(), QDir(documents()).filePath(QStringLiteral("per/event")) + QStringLiteral("/chat.db"));
        QVERIFY(!QFile::exists(client->_fixPath())); // opened on first use only

        // Every PathHelper path lies under a "stavo" folder in documents, with the platform's
        // separators.
        QCOMPARE(PathHelper::docPath(), QDir::toNativeSeparators(QDir(documents()).filePath(QStringLiteral("stavo"))));
        QCOMPARE(PathHelper::imageCachePath(), QDir::toNativeSeparators(QDir(documents()).filePath(QStringLiteral("stavo/image_cache"))));
        QCOMPARE(PathHelper::instllPackagePath(), QDir::toNativeSeparators(QDir(documents()).filePath(QStringLiteral("stavo/install_package"))));
        QCOMPARE(PathHelper::filePath(QStringLiteral("a.pdf")), QDir::toNativeSeparators(QDir(documents()).filePath(QStringLiteral("stavo/a.pdf"))));
        // A session's download folder is named after its code.
        Session session;
        // A session with a code gets a subfolder of that name; one without a code gets the
        // document folder itself.
        session.code = QStringLiteral("S01");
        QCOMPARE(session.getFileSavePath(), QDir::toNativeSeparators(QDir(documents()).filePath(QStringLiteral("stavo/S01"))));
        QCOMPARE(Session().getFileSavePath(), PathHelper::docPath());
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_app_config.moc"

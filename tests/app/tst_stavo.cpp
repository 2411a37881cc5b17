/*
 * Checks the Stavo configuration record against JSON: a full record written back in key order, an
 * empty record written as nulls and empty lists, the app settings' defaults, which storage
 * configuration an engine name selects, the "minio" host address, the errors of getEventShortCode,
 * reads that change nothing on a wrong type, and a stored form without credentials. Most cases
 * build a record through parse and compare texts through dump, so the order of keys counts as well
 * as their values.
 */
#include "core/models/stavo.h"
#include "nv_docstore_client/docstore_client.h"
#include "support/run_task.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Every key of the record, in the order toJson writes them.
const char *fullStavo =
    R"({"id":"cfg-1","active":true,)"
    R"("appSetting":{"dashboard":false,"checkPaid":true,"messageNotPaid":"pay","messageWelcome":"Welcome to DEMO","recordQuestion":"rec?",)"
    R"("uploadQuestion":"up?","speakerReadyRoomName":"SRR","blinkSecond":7,"namespace":"/main","timerNamespace":"/timer"},)"
    R"("created":1714550400123,"creator":"admin","deleted":false,)"
    R"("endpoint":{"authorizationUrl":"a","eventRegistrationUrl":"b","exportUrl":"c","fileUrl":"d","logoutUrl":"e","profileUrl":"f",)"
    R"("sessionUrl":"g","socketUrl":"h","tokenUrl":"i","topicUrl":"j","getS3UploadUrl":"k","hintsUrl":"","macosUpdateUrl":"m",)"
    R"("windowsUpdateUrl":"n","timerSocketUrl":"o"},)"
    R"("event":{"id":"ev","active":true,"eventBegin":1714550400000,"eventEnd":1714723200000,"eventShortCode":"DEMO","name":"Demo",)"
    R"("systemData":[{"key":"k","value":{"x":[1,2]}}],"tenantCode":"T"},)"
    R"("eventShortCode":"DEMO","stavoCode":"S1","mode":"live","modified":null,"qrCodeRegExp":"^\\d+$",)"
    R"("remarks":[{"key":"r","value":null}],)"
    R"("storage":{"allowMultiple":true,"engine":"s3","config":{"folder":"demo-2026","name":"bucket","service":"s3","serverHost":"host",)"
    R"("signName":"sn","clientAppId":"app","signSecret":"SECRET-S3"},"allowFileTypes":["pdf","pptx"],"customMime":{"key":"application/x-key"}},)"
    R"("tenantCode":"T","tickets":["t1"],)"
    R"("oAuth":{"provider":"Norvake","redirectUri":"r","clientSecret":"SECRET-OAUTH","scopes":["openid"],"clientId":"c",)"
    R"("windows":{"clientId":"w","clientSecret":"SECRET-WIN","redirectUri":"wr"}}})";

// A storage object with both a "minio" block and a "config" block whose folders differ, so
// storageKinds can tell which block the read takes.
const char *minioStorage = R"({"engine":"minio","minio":{"folder":"m","endPoint":"files.local","port":9000,"useSSL":false},"config":{"folder":"c"}})";

// Reads a whole record through the static Stavo::read, the same reader the docstore client is
// handed in storedFormLeavesOutTheCredentials.
Stavo parse(const char *text)
{
    return Stavo::read(Json::parse(text));
}

// A dumped text keeps the key order, so comparing two dumps checks the order as well as the
// values, and a failure prints both as strings.
QString dump(const Json &json)
{
    return QString::fromStdString(json.dump());
}

} // namespace

class TestStavo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesWhatItReadsInKeyOrder()
    {
        const auto stavo = parse(fullStavo);
        // The expected text is the literal parsed and dumped again, so formatting is the Json
        // library's own and only the keys, their order and their values from toJson are under
        // test.
        QCOMPARE(dump(stavo.toJson()), dump(Json::parse(fullStavo)));
        // created must be read as a local date-time rather than UTC, yet the millisecond count
        // checked next stays the one in the JSON.
        QVERIFY(!stavo.created->toString(Qt::ISODate).endsWith(QLatin1Char('Z'))); // a local date-time
        QCOMPARE(stavo.created->toMSecsSinceEpoch(), 1714550400123);
        QCOMPARE(stavo.getEventShortCode(), QStringLiteral("DEMO"));
        QCOMPARE(stavo.getTargetFolder(), QStringLiteral("demo-2026"));
        QVERIFY(stavo.hasHint()); // an empty hints address still counts
        // The engine "s3" selects the S3 configuration, so isMinioStorage is false here.
        QVERIFY(!stavo.storage->isMinioStorage());
        // Equality and hash must agree for equal records, here two separate reads of the same
        // text.
        QVERIFY(stavo == parse(fullStavo));
        QCOMPARE(stavo.hash(), parse(fullStavo).hash());
    }

    void emptyRecord()
    {
        const Stavo empty;
        // A default record still writes every key, in the same order as a full one: objects and
        // scalars as null, the remarks and tickets lists as empty arrays.
        QCOMPARE(dump(empty.toJson()),
                 QStringLiteral(R"({"id":null,"active":null,"appSetting":null,"created":null,"creator":null,"deleted":null,"endpoint":null,)"
                                R"("event":null,"eventShortCode":null,"stavoCode":null,"mode":null,"modified":null,"qrCodeRegExp":null,)"
                                R"("remarks":[],"storage":null,"tenantCode":null,"tickets":[],"oAuth":null})"));
        // Without storage there is no folder, so getTargetFolder gives a null QString instead of
        // throwing.
        QCOMPARE(empty.getTargetFolder(), QString());
        QVERIFY(!empty.hasHint());

        // Clearing a filled record in place leaves it as empty as a new one.
        auto registered = parse(fullStavo);
        // fromJson must reset the fields whose input is null rather than keep their old values, or
        // the comparison with a new record fails.
        registered.fromJson(Stavo().toJson());
        QVERIFY(registered == empty);
    }

    void appSettingDefaults_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("dashboard");
        QTest::addColumn<bool>("checkPaid");
        QTest::addColumn<qint64>("blinkSecond");
        // A missing key and an explicit null fall back to the same defaults, dashboard true,
        // checkPaid false and blinkSecond 5, while given values replace them.
        QTest::newRow("empty") << QStringLiteral("{}") << true << false << qint64(5);
        QTest::newRow("nulls") << QStringLiteral(R"({"dashboard":null,"checkPaid":null,"blinkSecond":null})") << true << false << qint64(5);
        QTest::newRow("given") << QStringLiteral(R"({"dashboard":false,"checkPaid":true,"blinkSecond":2})") << false << true << qint64(2);
    }

    void appSettingDefaults()
    {
        QFETCH(QString, json);
        QFETCH(bool, dashboard);
        QFETCH(bool, checkPaid);
        QFETCH(qint64, blinkSecond);
        // A fresh AppSetting for each row, so the values seen come from fromJson alone.
        AppSetting setting;
        setting.fromJson(Json::parse(json.toStdString()));
        QCOMPARE(setting.dashboard, dashboard);
        QCOMPARE(setting.checkPaid, checkPaid);
        // blinkSecond stays an optional even when defaulted, so the row's number is wrapped before
        // comparing.
        QCOMPARE(setting.blinkSecond, std::optional<qint64>(blinkSecond));
    }

    void storageKinds()
    {
        StavoStorage minio;
        minio.fromJson(Json::parse(minioStorage));
        QVERIFY(minio.isMinioStorage());
        // std::get throws when the variant holds another alternative, so this line also checks
        // that the "minio" engine chose the MinIO configuration.
        const auto &config = std::get<StavoStorageConfigMinio>(minio.config);
        QCOMPARE(config.folder, std::optional<QString>(QStringLiteral("m"))); // "minio" wins over "config"
        QCOMPARE(config._host(), QStringLiteral("http://files.local:9000"));
        // Written under "config", read back the same.
        StavoStorage again;
        // toJson writes the configuration under "config" (checked below), so reading it back goes
        // through the "config" block alone and must still give an equal storage.
        again.fromJson(minio.toJson());
        QVERIFY(again == minio);
        QVERIFY(minio.toJson()["config"]["folder"] == "m");

        // Any engine name other than "minio", known or not, falls to the S3 configuration.
        for (const char *engine : {"com.amazon.aws.s3", "s3", "anything"}) {
            StavoStorage s3;
            s3.fromJson(Json{{"engine", engine}, {"config", {{"folder", "f"}}}});
            QVERIFY(std::holds_alternative<StavoStorageConfigS3>(s3.config));
            QCOMPARE(s3.baseConfig().folder, std::optional<QString>(QStringLiteral("f")));
        }
        StavoStorage preferred;
        // With three blocks present the "com.amazon.aws.s3" block is taken before "s3" and
        // "config", giving folder a.
        preferred.fromJson(Json::parse(R"({"engine":"s3","config":{"folder":"c"},"s3":{"folder":"s"},"com.amazon.aws.s3":{"folder":"a"}})"));
        QCOMPARE(preferred.baseConfig().folder, std::optional<QString>(QStringLiteral("a")));
    }

    void minioHost_data()
    {
        // The scheme follows useSSL and the port is added only when given; without an end point
        // the host is a null QString whatever the other keys hold.
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("host");
        QTest::newRow("no ssl, no port") << QStringLiteral(R"({"endPoint":"minio.local"})") << QStringLiteral("http://minio.local");
        QTest::newRow("ssl and port") << QStringLiteral(R"({"endPoint":"minio.local","useSSL":true,"port":443})") << QStringLiteral("https://minio.local:443");
        QTest::newRow("no end point") << QStringLiteral(R"({"useSSL":true,"port":9000})") << QString();
    }

    void minioHost()
    {
        QFETCH(QString, config);
        QFETCH(QString, host);
        StavoStorageConfigMinio minio;
        // A bare configuration object, not a whole storage, so only the MinIO config's own keys
        // are read.
        minio.fromJson(Json::parse(config.toStdString()));
        QCOMPARE(minio._host(), host);
    }

    void eventShortCodeNeedsIdAndCode_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("error");
        // Each row lacks one of the two: no id gives the record-level message even though a short
        // code is there, and an id without a code gives the short-code message.
        QTest::newRow("no id") << QStringLiteral(R"({"eventShortCode":"DEMO"})") << QStringLiteral("Stavo Invalid");
        QTest::newRow("no code") << QStringLiteral(R"({"id":"x"})") << QStringLiteral("Invalid Event Short Code In Stavo");
    }

    void eventShortCodeNeedsIdAndCode()
    {
        QFETCH(QString, json);
        QFETCH(QString, error);
        try {
            // Stavo::read accepts both records; only getEventShortCode throws, so the check
            // happens on use rather than on read.
            Stavo::read(Json::parse(json.toStdString())).getEventShortCode();
            QFAIL("no failure");
        } catch (const NvException &e) {
            // Only NvException is caught here: any other exception type escapes and fails the test
            // by itself.
            QCOMPARE(e.message(), error);
        }
    }

    void wrongTypesLeaveTheRecordUntouched_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("id a number") << QStringLiteral(R"({"id":5})");
        QTest::newRow("appSetting a text") << QStringLiteral(R"({"id":"x","appSetting":"x"})");
        QTest::newRow("tickets of numbers") << QStringLiteral(R"({"tickets":[1]})");
        QTest::newRow("storage without engine") << QStringLiteral(R"({"storage":{"config":{}}})");
        QTest::newRow("storage without config") << QStringLiteral(R"({"storage":{"engine":"s3"}})");
        QTest::newRow("minio config a list") << QStringLiteral(R"({"storage":{"engine":"minio","minio":[]}})");
        QTest::newRow("oAuth without scopes") << QStringLiteral(R"({"oAuth":{"provider":"x"}})");
        QTest::newRow("created a text") << QStringLiteral(R"({"created":"2024-05-01"})");
        // An integer field rejects a fractional number instead of cutting it down.
        QTest::newRow("blinkSecond a double") << QStringLiteral(R"({"appSetting":{"blinkSecond":1.5}})");
        QTest::newRow("remark without key") << QStringLiteral(R"({"remarks":[{"value":1}]})");
        QTest::newRow("customMime of numbers") << QStringLiteral(R"({"storage":{"engine":"s3","config":{},"customMime":{"a":1}}})");
        QTest::newRow("not an object") << QStringLiteral(R"([1,2])");
    }

    void wrongTypesLeaveTheRecordUntouched()
    {
        QFETCH(QString, json);
        // Starts from a full record, so any field a partial read had overwritten would show in the
        // comparison.
        auto registered = parse(fullStavo);
        const auto before = registered.toJson();
        // fromJson must throw TypeError and leave everything as it was, even when earlier keys
        // were valid, as in the row whose id is fine but whose appSetting is text.
        QVERIFY_THROWS_EXCEPTION(TypeError, registered.fromJson(Json::parse(json.toStdString())));
        QVERIFY(registered.toJson() == before);
    }

    void storedFormLeavesOutTheCredentials()
    {
        const auto stavo = parse(fullStavo);
        // toStoredJson keeps every key but nulls the three secrets: the storage's sign secret and
        // the OAuth and Windows client secrets.
        const auto stored = stavo.toStoredJson();
        QVERIFY(stored["storage"]["config"]["signSecret"].is_null());
        QVERIFY(stored["oAuth"]["clientSecret"].is_null());
        QVERIFY(stored["oAuth"]["windows"]["clientSecret"].is_null());
        // No marker substring anywhere in the dump, so no other field carries a credential either.
        QCOMPARE(stored.dump().find("SECRET"), std::string::npos);

        QTemporaryDir dir;
        // A docstore client in a temporary folder, handed Stavo::read to rebuild records from what
        // it loads.
        DocstoreClient<Stavo, StavoQuery> client(dir.path(), QStringLiteral("stavo.db"), &Stavo::read);
        runTask(client.saveOne(stavo));
        // The database file is read raw, so the check covers the bytes on disk and not only what
        // the client hands back.
        QFile file(client._fixPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("SECRET"));
        // Everything else is stored as written.
        auto restored = runTask(client.fetchOne(std::nullopt, QString())).toJson();
        auto expected = stored;
        QVERIFY(restored == expected);
        // Building the stored form leaves the record in memory whole: its folder and its sign
        // secret are still there.
        QCOMPARE(stavo.storage->baseConfig().folder, std::optional<QString>(QStringLiteral("demo-2026")));
        QCOMPARE(std::get<StavoStorageConfigS3>(stavo.storage->config).signSecret, std::optional<QString>(QStringLiteral("SECRET-S3")));
    }
};

// Builds the test's main with a core application only, as no check here needs widgets.
QTEST_GUILESS_MAIN(TestStavo)
#include "tst_stavo.moc"

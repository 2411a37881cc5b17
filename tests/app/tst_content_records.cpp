/*
 * Checks how the content model records read and write JSON: keys read under one name and written
 * under another, the order of session topics, which files are kept, the text built for dates,
 * names and progress, and the failures raised on unreadable input. It also checks how query
 * objects become URL parameters and filters matched against raw JSON, and how chat and download
 * status records render as text. initTestCase must run before the other slots, because it puts the
 * process in a zone eight hours east of UTC so that local and UTC times give different text.
 */
#include "core/models/chat.h"
#include "core/models/download_status.h"
#include "core/models/event_registration.h"
#include "core/models/queries.h"
#include "core/models/session.h"
#include "core/models/topic.h"

#include <QTest>

#include <ctime>

namespace {


// Shorthand the fixtures below use to turn raw string literals into Json.
Json parse(const char *text)
{
    return Json::parse(text);
}

// Serialises to compact text so two Json values can be compared with QCOMPARE, which prints both
// texts when they differ.
QString dump(const Json &json)
{
    return QString::fromStdString(json.dump());
}

// A full topic with one speaker given as an object, an upload time in UTC, and two files of which
// only the first is active. Several slots read it, so editing it changes their expectations.
const char *topicJson =
    R"({"_id":"t1","type":"talk","sequence":2,"duration":15,"questionDuration":5,"name":"TAVI today","sessionCode":"S01",)"
    R"("date":"2024-05-01","venue":"Hall A","uploadedTime":"2024-05-01T15:05:00Z","speaker":{"displayName":"Dr. Who","barcode":"777","title":"Prof."},)"
    R"("files":[{"active":true,"_id":"f1","fullpath":"http://x/a.pdf","created":"2024-05-01 14:03:09"},{"active":false,"_id":"f2"}]})";

// Two entries in the shape of a topic's files array: one active, one not.
const char *twoFiles = R"([{"active":true,"_id":"f1","fullpath":"http://x/a.pdf"},{"active":false,"_id":"f2"}])";

} // namespace

// Each private slot is one QTest test; a slot ending in _data supplies the rows for the slot of
// the same name without that suffix.
class TestContentRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Times are read and shown in local time: a zone far from UTC (UTC+8 all year) shows a
    // confusion of the two.
    void initTestCase()
    {
#if defined(Q_OS_WIN)
        // The C run-time of Windows knows no zone names, only offsets (west of UTC positive).
        qputenv("TZ", "CST-8");
        // _tzset makes the C run-time re-read TZ, so later local-time conversions use the new
        // offset.
        _tzset();
#else
        qputenv("TZ", "Asia/Taipei");
        // tzset applies the new TZ to the C library's local-time conversions before any test runs.
        tzset();
#endif
    }

    // Topics are ordered by sequence. The expected order b, c, a puts the topic that has no
    // sequence first, so a missing sequence sorts before 1.
    void sessionTopicsComeBySequence()
    {
        const auto session = Session::read(parse(R"({"populateTopics":[{"id":"a","sequence":3},{"id":"b"},{"id":"c","sequence":1}]})"));
        QStringList order;
        for (const auto &topic : session.populateTopics)
            order << topic->id.value_or(QString());
        QCOMPARE(order, (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
    }

    void renamedKeys()
    {
        // The input key is sypnosis, but toJson writes synposis and puts _id under id. Reading
        // synposis back yields no synopsis, so the two spellings do not round-trip.
        const auto session = Session::read(parse(R"({"_id":"s1","sypnosis":"About TAVI","startTime":"09:00","endTime":"10:00"})"));
        const auto written = session.toJson();
        QVERIFY(written["synposis"] == "About TAVI");
        QVERIFY(written["id"] == "s1");
        QVERIFY(!written.contains("sypnosis"));
        QVERIFY(!Session::read(parse(R"({"synposis":"lost"})")).synopsis);

        PopulateTopic topic;
        // PopulateTopic writes its id under both id and _id and its end time under ednTime.
        // lastSynTime is read as ISO text and written as milliseconds since the epoch, so 08:00
        // UTC gives 1714550400000.
        topic.fromJson(parse(R"({"_id":"p1","endTime":"10:15","lastSynTime":"2024-05-01T08:00:00Z","uploadedTime":""})"));
        const auto topicJson = topic.toJson();
        QVERIFY(topicJson["id"] == "p1" && topicJson["_id"] == "p1");
        QVERIFY(topicJson["ednTime"] == "10:15");
        QVERIFY(!topicJson.contains("endTime"));
        QVERIFY(topicJson["lastSyncTime"] == 1714550400000LL);
        QVERIFY(topicJson["uploadedTime"].is_null()); // an empty text leaves it empty
    }

    void activeFilesOnlyInSessionTopics()
    {
        PopulateTopic listed;
        // Only files is given. The inactive entry is dropped on read, so the file count and the
        // download ids both come from the one active file's full path.
        listed.fromJson(Json{{"files", parse(twoFiles)}});
        QCOMPARE(listed.files.size(), 1);
        QCOMPARE(listed.fileCount(), 1);
        QCOMPARE(listed.createDownloadId(), QStringList{QStringLiteral("http://x/a.pdf")});
        // Topic, unlike PopulateTopic, keeps inactive files, so both entries of topicJson remain.
        const auto topic = Topic::read(parse(topicJson));
        QCOMPARE(topic.files.size(), 2);
    }

    void topicReadsBackWhatItWrites()
    {
        const auto topic = Topic::read(parse(topicJson));
        QCOMPARE(topic.id, std::optional<QString>(QStringLiteral("t1")));
        QCOMPARE(topic.speakers.size(), 1);
        QCOMPARE(topic.getFirstSpeaker(), QStringLiteral("Dr. Who"));
        QCOMPARE(topic.getFirstSpeakerId(), QStringLiteral("777"));
        // The topic date is shown as a two-digit day and a short month name.
        QCOMPARE(topic.getFormatDate(), QStringLiteral("01 May"));
        QCOMPARE(topic.getFormatUploadDate(), QStringLiteral("2024-05-01 03:05")); // 12-hour clock, no marker
        // On write the upload time loses the T separator and gains milliseconds, so the text
        // differs from what was read yet still reads back to the same value, as the round trip
        // below shows.
        QVERIFY(topic.toJson()["uploadedTime"] == "2024-05-01 15:05:00.000Z");
        QVERIFY(topic._isSchedule());

        // The second copy starts from a full read and is then overwritten by fromJson with the
        // written form, so both the dumped JSON and operator== must agree afterwards.
        auto held = Topic::read(parse(topicJson));
        held.fromJson(topic.toJson());
        QCOMPARE(dump(held.toJson()), dump(topic.toJson()));
        QVERIFY(held == topic);
    }

    void unreadableTopics_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("mentions");
        // Each row is JSON that Topic::fromJson must reject, paired with a word the exception
        // message must contain: a missing or list-shaped speaker, a missing duration, or a file
        // date that does not parse.
        QTest::newRow("no speaker") << QStringLiteral(R"({"duration":1,"questionDuration":1})") << QStringLiteral("speaker");
        QTest::newRow("speaker list") << QStringLiteral(R"({"duration":1,"questionDuration":1,"speaker":[{}]})") << QStringLiteral("speaker");
        QTest::newRow("no duration") << QStringLiteral(R"({"questionDuration":1,"speaker":{}})") << QStringLiteral("duration");
        QTest::newRow("bad file date") << QStringLiteral(R"({"duration":1,"questionDuration":1,"speaker":{},"files":[{"created":"yesterday"}]})")
                                       << QStringLiteral("yesterday");
    }

    void unreadableTopics()
    {
        QFETCH(QString, json);
        QFETCH(QString, mentions);
        Topic topic;
        try {
            topic.fromJson(Json::parse(json.toStdString()));
            // Reached only if fromJson returned normally.
            QFAIL("read anyway");
        } catch (const NvException &e) {
            // When the expected word is missing, QVERIFY2 prints the whole message.
            QVERIFY2(e.message().contains(mentions), qPrintable(e.message()));
        }
    }

    void sessionWithBadFileDateIsUnreadable()
    {
        // One active file with an impossible date, nested inside a populate topic, makes the whole
        // session read throw.
        QVERIFY_THROWS_EXCEPTION(NvException, Session::read(parse(R"({"populateTopics":[{"files":[{"active":true,"created":"2024-13-45"}]}]})")));
    }

    void fileTexts()
    {
        SessionFile file;
        file.fromJson(parse(R"({"active":true,"created":"2024-05-01 14:03:09"})"));
        // The created time is shown as day/month/year followed by a 12-hour clock with the AM/PM
        // marker in front, so 14:03:09 becomes PM 02:03:09.
        QCOMPARE(file.getFormatDate(), QStringLiteral("01/05/2024, PM 02:03:09"));
        file.process = 42.5;
        // Progress is shown with exactly two decimals.
        QCOMPARE(file.processDisplay(), QStringLiteral("42.50"));
        QVERIFY(file.toJson()["created"] == "2024-05-01 14:03:09.000");
        // deleted is written as false even though the input had no such key.
        QVERIFY(file.toJson()["deleted"] == false);
    }

    void delegateLists_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("subspecialty");
        QTest::newRow("kept") << QStringLiteral(R"({"subspecialty":["cardiology"]})") << QStringList{QStringLiteral("cardiology")};
        // An empty array and a missing key both give an empty list.
        QTest::newRow("empty list") << QStringLiteral(R"({"subspecialty":[]})") << QStringList{};
        QTest::newRow("absent") << QStringLiteral("{}") << QStringList{};
    }

    void delegateLists()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, subspecialty);
        Delegate delegate;
        delegate.fromJson(Json::parse(json.toStdString()));
        QCOMPARE(delegate.subspecialty, subspecialty);
    }

    void delegateNames_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("shown");
        QTest::newRow("title and name") << QStringLiteral(R"({"title":"Dr.","displayName":"Ana Lee"})") << QStringLiteral("Dr. Ana Lee");
        // Missing parts are not dropped. An absent title leaves a leading space, and an absent or
        // empty displayName becomes Unknown Name.
        QTest::newRow("nothing") << QStringLiteral("{}") << QStringLiteral(" Unknown Name");
        QTest::newRow("empty name") << QStringLiteral(R"({"title":"Prof.","displayName":""})") << QStringLiteral("Prof. Unknown Name");
    }

    void delegateNames()
    {
        QFETCH(QString, json);
        QFETCH(QString, shown);
        Delegate delegate;
        delegate.fromJson(Json::parse(json.toStdString()));
        QCOMPARE(delegate.displayNameWithTitle(), shown);
    }

    void registrationNames_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("speaker");
        QTest::newRow("full name") << QStringLiteral(R"({"firstName":"Ana","lastName":"Lee","eventRegistrationCode":"A1"})")
                                   << QStringLiteral("Ana Lee") << QStringLiteral("Ana Lee (A1)");
        // With no last name, the e-mail is shown instead of the first name, and a numeric
        // registration code is turned into text.
        QTest::newRow("first name and e-mail") << QStringLiteral(R"({"firstName":"Ana","email":"ana@x.org","eventRegistrationCode":42})")
                                               << QStringLiteral("ana@x.org") << QStringLiteral("ana@x.org (42)");
        // With no fields, the name falls back to Guest and the code in brackets is empty.
        QTest::newRow("nothing") << QStringLiteral("{}") << QStringLiteral("Guest") << QStringLiteral("Guest ()");
    }

    void registrationNames()
    {
        QFETCH(QString, json);
        QFETCH(QString, display);
        QFETCH(QString, speaker);
        const auto registration = EventRegistration::read(Json::parse(json.toStdString()));
        QCOMPARE(registration.getDisplayName(), display);
        QCOMPARE(registration.speakerName(), speaker);
    }

    void registrationRoundTripAndAdmin()
    {
        // Carries explicit nulls, empty arrays and a numeric isPaid, so the dump comparison checks
        // that each one is written back with the same key and value.
        const char *text = R"({"id":"r1","active":true,"created":1714550400000,"creator":null,"country":"CH","deleted":false,)"
                           R"("eventShortCode":"DEMO","eventRegistrationCode":"42","email":"a@b.c","firstName":"A","lastName":"B",)"
                           R"("modified":null,"oAuthIntegratorCode":null,"remarks":[],"roles":["speaker"],"tenantCode":"T","title":"Dr.",)"
                           R"("walletItems":[{"id":"w","active":true,"created":null,"creator":null,"deleted":null,"delivered":true,)"
                           R"("eventShortCode":"DEMO","eventRegistrationCode":"7","modified":null,"name":"Badge","productCategories":[],)"
                           R"("printLayoutCodes":["L1"],"productCode":"P","remarks":[],"takenTime":null,"tenantCode":"T","waived":false,)"
                           R"("walletItemCode":"W"}],"isPaid":1,"adminRoles":["admin"]})";
        const auto registration = EventRegistration::read(parse(text));
        QCOMPARE(dump(registration.toJson()), dump(parse(text)));
        QVERIFY(!registration.isAdmin()); // case-sensitive
        // A copy with only adminRoles changed isolates the role check: Admin with a capital A is
        // the spelling accepted.
        auto admin = registration;
        admin.adminRoles = {QStringLiteral("Admin")};
        QVERIFY(admin.isAdmin());
    }

    void queryParameters()
    {
        // TopicQuery adds active=true alongside the event code and speaker id.
        QCOMPARE(TopicQuery(QStringLiteral("DEMO"), QStringLiteral("777")).toUrlParam(),
                 (UrlParams{{QStringLiteral("active"), QStringLiteral("true")}, {QStringLiteral("eventShortCode"), QStringLiteral("DEMO")},
                            {QStringLiteral("speakerId"), QStringLiteral("777")}}));
        QCOMPARE(SessionQuery(QStringLiteral("DEMO")).toUrlParam(), (UrlParams{{QStringLiteral("eventShortCode"), QStringLiteral("DEMO")}}));
        QCOMPARE(SessionQuery(QStringLiteral("DEMO"), QStringLiteral("S1")).toUrlParam(),
                 (UrlParams{{QStringLiteral("eventShortCode"), QStringLiteral("DEMO")}, {QStringLiteral("sessionId"), QStringLiteral("S1")}}));

        EventRegistrationQuery plain(QStringLiteral("DEMO"));
        plain.tenantCode = QStringLiteral("T");
        // eventShortCode comes first and tenantCode comes last, even though tenantCode is set
        // before the other fields.
        QCOMPARE(plain.toUrlParam(), (UrlParams{{QStringLiteral("eventShortCode"), QStringLiteral("DEMO")}, {QStringLiteral("tenantCode"), QStringLiteral("T")}}));
        auto byCode = plain;
        byCode.eventRegistrationCode = QStringLiteral("42");
        byCode.presenter = QStringLiteral("Lee");
        QCOMPARE(byCode.toUrlParam(), (UrlParams{{QStringLiteral("eventShortCode"), QStringLiteral("DEMO")},
                                                 {QStringLiteral("eventRegistrationCode"), QStringLiteral("42")},
                                                 {QStringLiteral("presenter"), QStringLiteral("Lee")},
                                                 {QStringLiteral("tenantCode"), QStringLiteral("T")}}));
        QVERIFY(byCode.toFilter().matches(parse(R"({"eventShortCode":"DEMO","eventRegistrationCode":"42","tenantCode":"T"})")));
        QVERIFY(!byCode.toFilter().matches(parse(R"({"eventShortCode":"DEMO","eventRegistrationCode":"43","tenantCode":"T"})")));
        // SessionQuery's filter accepts a record of another event, so its event code narrows the
        // URL parameters but not the filter.
        QVERIFY(SessionQuery(QStringLiteral("DEMO")).toFilter().matches(parse(R"({"eventShortCode":"OTHER"})")));
    }

    void chatQueryFilter_data()
    {
        // from is optional so that a row can leave the sender open.
        QTest::addColumn<std::optional<QString>>("from");
        QTest::addColumn<bool>("unreadOnly");
        QTest::addColumn<bool>("crossQuery");
        QTest::addColumn<QList<bool>>("matches"); // for the four messages below
        // With no sender, every message addressed to srr matches. With hall-1 and crossQuery, both
        // directions between hall-1 and srr match; without crossQuery, only hall-1 to srr matches.
        // unreadOnly drops the message whose read field holds a time, while a null or missing read
        // counts as unread.
        QTest::newRow("all to me") << std::optional<QString>() << false << true << QList<bool>{true, false, true, true};
        QTest::newRow("conversation both ways") << std::optional<QString>(QStringLiteral("hall-1")) << false << true << QList<bool>{true, true, false, false};
        QTest::newRow("conversation one way") << std::optional<QString>(QStringLiteral("hall-1")) << false << false << QList<bool>{true, false, false, false};
        QTest::newRow("unread to me") << std::optional<QString>() << true << true << QList<bool>{true, false, false, true};
    }

    void chatQueryFilter()
    {
        QFETCH(std::optional<QString>, from);
        QFETCH(bool, unreadOnly);
        QFETCH(bool, crossQuery);
        QFETCH(QList<bool>, matches);
        const QList<Json> messages{
            parse(R"({"from":"hall-1","destinations":["srr"],"read":null})"),
            parse(R"({"from":"srr","destinations":["hall-1"]})"),
            parse(R"({"from":"hall-2","destinations":["srr","hall-1"],"read":1714550400000})"),
            parse(R"({"from":"hall-3","destinations":["srr"]})"),
        };
        ChatQuery query;
        query.from = from;
        query.to = QStringLiteral("srr");
        query.read = unreadOnly;
        query.crossQuery = crossQuery;
        const auto filter = query.toFilter();
        for (int i = 0; i < messages.size(); ++i)
            QVERIFY2(filter.matches(messages[i]) == matches[i], qPrintable(QString::number(i)));
        // A chat query yields no URL parameters and acts only as a filter.
        QVERIFY(query.toUrlParam().isEmpty());
    }

    void chatAndStatusTexts()
    {
        // toJson writes read, success and receiveTime as null after the given keys, in that fixed
        // order.
        const auto chat = Chat::fromJsonNew(parse(R"({"id":"srr1714550400000","from":"srr","content":"Hi","destinations":["hall-1"],"created":1714550400000})"));
        // 08:00 UTC is the afternoon in Taipei: shown in local time, on the 24-hour clock.
        QCOMPARE(chat.getCreated(), QStringLiteral("05-01 16:00"));
        QVERIFY(chat.isSendFromSelf(QStringLiteral("srr")));
        QVERIFY(chat.newMessage(QStringLiteral("srr"), QStringLiteral("hall-1")));
        QCOMPARE(dump(chat.toJson()),
                 QStringLiteral(R"({"id":"srr1714550400000","from":"srr","content":"Hi","destinations":["hall-1"],"created":1714550400000,"read":null,"success":null,"receiveTime":null})"));
        // Enum values are written as the type name and the value name joined by a dot.
        QCOMPARE(toString(ChatRoomPage::unreadMessageList), QStringLiteral("ChatRoomPage.unreadMessageList"));

        DownloadStatus status;
        status.tag = QStringLiteral("http://x/a.pdf");
        // An unset status and message print as null, and no comma comes before
        // downloadingProgress; the exact text is checked.
        QCOMPARE(status.toString(), QStringLiteral("DownloadStatus{tag: http://x/a.pdf, status: null, message: null downloadingProgress: 0, receivedBytes: 0, totalDownloadBytes: 0}"));
        DownloadStatus other;
        // reset copies the fields of status, so changing only the status afterwards must make
        // equals false.
        other.reset(status);
        other.status = FileStatus::downloading;
        QVERIFY(!other.equals(status));
        QVERIFY(other.toString().contains(QStringLiteral("status: FileStatus.downloading")));
    }
};

QTEST_GUILESS_MAIN(TestContentRecords)
#include "tst_content_records.moc"

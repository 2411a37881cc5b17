// The parts of a hall that runs by itself, each on its own: which session it follows and when, the
// waits between download attempts, the status verdict and its words, the status strip, the two
// hall settings, where "home" leads. STAVO_SCREENSHOT_DIR keeps a picture of the strip in each state and language.

#include "core/hall/hall_day_plan.h"
#include "core/hall/hall_downloads.h"
#include "core/hall/hall_keeper.h"
#include "core/hall/hall_start_page.h"
#include "core/utilities/auth_helper.h"
#include "core/utilities/download_file_helper.h"
#include "nv_app_config/app_config_service.h"
#include "nv_event_bus/event_bus.h"
#include "core/hall/hall_status.h"
#include "core/hall/programme_follower.h"
#include "core/hall/retry_schedule.h"
#include "core/hall/session_room_hall.h"
#include "core/models/stavo.h"
#include "core/session_room/session_programme.h"
#include "core/session_room/session_room_links.h"
#include "core/session_room/topic_updates.h"
#include "core/utilities/session_downloads.h"
#include "held_session_repo.h"
#include "nv_socket_api/socket_helper.h"
#include "i18n/i18n.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "ui/session_page/hall_setup_bar.h"
#include "ui/session_page/hall_status_strip.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <new>

using namespace std::chrono_literals;

namespace {

// Builds a bare session with only its code, date and optional times. A null start or end leaves
// that part of the period unset, which is how the tests model sessions without a time or without
// an end.
Session session(const char *code, const char *date, const char *start, const char *end)
{
    Session s;
    s.code = QString::fromLatin1(code);
    s.date = SessionDate(QString::fromLatin1(date));
    if (start)
        s.period.startTime = QString::fromLatin1(start);
    if (end)
        s.period.endTime = QString::fromLatin1(end);
    return s;
}

// A session in a venue with one active topic holding the named active files (and an inactive one).
Session withFiles(const char *code, const char *venue, const char *date, const char *start, const char *end, QStringList names)
{
    // Sessions are placed in the named venue, so tests can mix halls and check that only one
    // venue's files are taken.
    auto s = session(code, date, start, end);
    s.venue.venueId = QString::fromLatin1(venue);
    auto topic = std::make_shared<PopulateTopic>();
    topic->active = true;
    for (const auto &name : names) {
        SessionFile file;
        file.active = true;
        file.name = name;
        file.fullpath = QStringLiteral("http://store/") + name;
        topic->files << file;
    }
    // This inactive file is added to every session, yet it never appears in the day plan's
    // expected names, so inactive files are left out.
    SessionFile inactive;
    inactive.active = false;
    inactive.name = QStringLiteral("withdrawn.pdf");
    topic->files << inactive;
    s.populateTopics << topic;
    return s;
}

// Parses with an hour that may have one digit, so "2026-05-04 9:49" and "2026-05-04 10:30" both
// read. Text that does not match gives an invalid QDateTime.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd H:mm"));
}

// A programme status stamped with a load time, marked offline when asked.
HallStatus::Programme loadedAt(const char *time, bool offline = false)
{
    return {at(time), offline};
}

// The room as the hall sees it: it records what the hall asks and chooses the session asked for.
struct RecordingRoom : SessionRoomHall::Room {
    // Set by HallParts after the programme exists; selectSession depends on it.
    std::shared_ptr<SessionProgramme> programme;
    // Each request the hall makes, in order, so a test can compare the exact sequence.
    QStringList asked;

    QCoro::Task<> showVenueOnDate(SessionDate date, SessionVenue venue) override
    {
        // Records "venue on date", for example "hall-a on 2026-05-04". A missing id or date falls
        // back to an empty string.
        asked << venue.venueId.value_or(QString()) + QStringLiteral(" on ") + date.date.value_or(QString());
        co_return;
    }
    QCoro::Task<> selectSession(Session session) override
    {
        // After recording the id, it passes the session on to the programme, so the programme's
        // chosen session changes as it would in the real room.
        asked << session.id.value_or(QString());
        programme->chooseSession(std::move(session));
        co_return;
    }
};

// The session room's parts a hall works with, real, over a programme the test holds: hall-a's
// session "s1" runs from 10:00 to 11:00 on 2026-05-04, with one topic "t1".
struct HallParts {
    // The clock handed to the hall through parts(). Tests move it forward to let time pass.
    QDateTime now = at("2026-05-04 10:30");
    std::shared_ptr<AppConfigService> config = std::make_shared<AppConfigService>(nullptr, nullptr, std::nullopt);
    std::shared_ptr<DownloadFileHelper> files = std::make_shared<DownloadFileHelper>(config, [] { return nullptr; }, [] { return nullptr; }, nullptr);
    std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
    std::shared_ptr<HeldSessionRepo> repo = std::make_shared<HeldSessionRepo>();
    std::shared_ptr<SessionProgramme> programme;
    std::shared_ptr<TopicUpdates> topicUpdates;
    std::shared_ptr<SessionRoomLinks> links = std::make_shared<SessionRoomLinks>([] { return std::optional<QString>(); }, nullptr);
    RecordingRoom room;

    // The steps run in order. Config must hold the event and the hall venue before the programme
    // loads, and runTask finishes each step before the next begins. With follow set, the hall
    // follows the programme from its start.
    explicit HallParts(bool follow)
    {
        runTask(config->setEventId(QStringLiteral("DEMO")));
        runTask(config->setHallVenueId(QStringLiteral("DEMO"), QStringLiteral("hall-a")));
        runTask(config->setFollowProgramme(follow));
        auto stavo = std::make_shared<Stavo>();
        stavo->id = QStringLiteral("stavo");
        stavo->eventShortCode = QStringLiteral("DEMO");
        auto running = withFiles("running", "hall-a", "2026-05-04", "10:00", "11:00", {});
        running.id = QStringLiteral("s1");
        // The topic id "t1" and the code "running" are what topicUpdate's message names, so live
        // updates reach this topic.
        running.populateTopics.first()->id = QStringLiteral("t1");
        // The note as the repository returns it. Tests compare it with the note from a live update
        // to see which one survived a reload.
        running.populateTopics.first()->note = QStringLiteral("as fetched");
        repo->all = {running};
        programme = std::make_shared<SessionProgramme>(SessionProgramme::Services{.sessionRepo = repo, .stavo = stavo, .programmeStore = {}});
        topicUpdates = std::make_shared<TopicUpdates>(programme, nullptr, std::make_shared<SessionDownloads>(files, bus));
        room.programme = programme;
        // Loading runs to completion here, so the programme already holds session s1 when the
        // constructor returns.
        runTask(programme->load());
    }
    SessionRoomHall::Parts parts()
    {
        // The clock lambda captures this and reads now on every call. Moving parts.now therefore
        // moves the hall's clock, and the HallParts must outlive any hall built from these parts.
        return {config, files, bus, programme, topicUpdates, links, nullptr, [this] { return now; }};
    }
    void topicUpdate(const char *note)
    {
        // Sends a live topic change in the payload form that TopicUpdates receives, aimed at
        // session "running", topic "t1", with the given note.
        topicUpdates->receive(Json{{"payload", Json::array({Json{{"sessionCode", "running"}, {"id", "t1"}, {"note", note}}})}});
    }
    // Reads the note of the programme's first session's first topic, or an empty string when it
    // has none.
    QString note() const { return programme->sessions().first().populateTopics.first()->note.value_or(QString()); }
};

} // namespace

// These types must be registered as metatypes so that QTest::addColumn and QFETCH can carry them
// in data rows.
Q_DECLARE_METATYPE(HallStatus::Links)
Q_DECLARE_METATYPE(HallStatus::Programme)
Q_DECLARE_METATYPE(HallStatus::Files)
Q_DECLARE_METATYPE(HallStatus::Disk)

class TestHall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The default locale and the loaded translations are fixed to US English, because the expected
    // status texts depend on them. One example is the offline date "5/4/26 9:12 AM".
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        GeneratedLocalizationsDelegate::load(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void followsTheRunningOrNextSession_data()
    {
        QTest::addColumn<QList<Session>>("sessions");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("shown"); // the session's code, empty for none

        // Listed out of order on purpose.
        const QList<Session> day{session("late", "2026-05-04", "11:30", "12:30"), session("first", "2026-05-04", "10:00", "11:00"),
                                 session("tomorrow", "2026-05-05", "10:00", "11:00")};
        // "first" starts at 10:00. At 9:49 it is eleven minutes away, too far, and no session is
        // running, so nothing is shown.
        QTest::newRow("long before") << day << "2026-05-04 9:49" << "";
        // At exactly ten minutes before the start, the next session is already shown, so the
        // ten-minute boundary is inclusive.
        QTest::newRow("ten minutes before") << day << "2026-05-04 9:50" << "first";
        QTest::newRow("running") << day << "2026-05-04 10:30" << "first";
        // An end time is exclusive. At 11:00 "first" has ended and "late" is still 30 minutes
        // away.
        QTest::newRow("at its end") << day << "2026-05-04 11:00" << "";
        QTest::newRow("between, next far") << day << "2026-05-04 11:05" << "";
        // At 11:21 "late" is nine minutes from its 11:30 start, so it is shown. At 11:05 it was 25
        // minutes away.
        QTest::newRow("between, next near") << day << "2026-05-04 11:21" << "late";
        // On 2026-05-05 at 10:15, only "tomorrow" is running. Sessions of the day before are no
        // longer candidates.
        QTest::newRow("next day only by date") << day << "2026-05-05 10:15" << "tomorrow";

        // The running session is kept until it ends, even when the next one is near.
        const QList<Session> backToBack{session("a", "2026-05-04", "10:00", "11:00"), session("b", "2026-05-04", "11:00", "12:00")};
        // At 10:55 "b" is five minutes from its start, but "a" still runs, so "a" is kept.
        QTest::newRow("running wins over next") << backToBack << "2026-05-04 10:55" << "a";
        // At 11:00 "a" has ended by its exclusive end, and "b" starts at that moment.
        QTest::newRow("next at the hand-over") << backToBack << "2026-05-04 11:00" << "b";

        // Without an end a session runs until the next one starts.
        const QList<Session> openEnded{session("open", "2026-05-04", "9:00", nullptr), session("after", "2026-05-04", "13:00", "14:00")};
        // "open" has no end, so it is treated as running until "after" starts at 13:00. At 12:40
        // it is still shown.
        QTest::newRow("open-ended runs") << openEnded << "2026-05-04 12:40" << "open";
        QTest::newRow("open-ended, last of day") << QList<Session>{session("open", "2026-05-04", "9:00", nullptr)} << "2026-05-04 18:00" << "open";

        // Sessions whose times do not parse are never chosen.
        QTest::newRow("unparsable") << QList<Session>{session("bad", "someday", "ten", "eleven")} << "2026-05-04 10:30" << "";
        QTest::newRow("none") << QList<Session>{} << "2026-05-04 10:30" << "";
    }
    void followsTheRunningOrNextSession()
    {
        QFETCH(QList<Session>, sessions);
        QFETCH(QString, now);
        QFETCH(QString, shown);
        // sessionToShow returns an index into the list given, or none.
        const auto index = ProgrammeFollower::sessionToShow(sessions, at(now.toLatin1().constData()));
        // A missing index is compared as the empty string that the data rows use for "none".
        QCOMPARE(index ? sessions[*index].code.value_or(QString()) : QString(), shown);
    }

    void theDayPlanTakesTheVenuesFilesNearestFirst()
    {
        // The list is deliberately unordered. Each case adds one file name, so the plan's order
        // can be read off the names.
        const QList<Session> programme{
            withFiles("tomorrow", "hall-a", "2026-05-05", "9:00", "10:00", {QStringLiteral("t1.pdf")}),
            withFiles("afternoon", "hall-a", "2026-05-04", "14:00", "15:00", {QStringLiteral("p1.pdf"), QStringLiteral("p2.pdf")}),
            withFiles("other hall", "hall-b", "2026-05-04", "11:00", "12:00", {QStringLiteral("b1.pdf")}),
            withFiles("morning, over", "hall-a", "2026-05-04", "8:00", "9:00", {QStringLiteral("m1.pdf")}),
            withFiles("running", "hall-a", "2026-05-04", "10:00", "11:00", {QStringLiteral("r1.pdf")}),
            withFiles("yesterday", "hall-a", "2026-05-03", "10:00", "11:00", {QStringLiteral("y1.pdf")}),
            withFiles("no date", "hall-a", "soon", "10:00", "11:00", {QStringLiteral("n1.pdf")}),
            withFiles("time unreadable", "hall-a", "2026-05-04", "ten", nullptr, {QStringLiteral("u1.pdf")}),
            withFiles("no time tomorrow", "hall-a", "2026-05-05", nullptr, nullptr, {QStringLiteral("u2.pdf")}),
            withFiles("no time", "hall-a", "2026-05-04", nullptr, nullptr, {QStringLiteral("u3.pdf")}),
        };
        QStringList names;
        QList<bool> today;
        // The plan is for venue hall-a at 10:30 on 2026-05-04.
        for (const auto &planned : HallDayPlan::plan(programme, QStringLiteral("hall-a"), at("2026-05-04 10:30"))) {
            names << *planned.file.name;
            today << planned.today;
        }
        // A session without a readable time still has its day: after that day's timed ones.
        QCOMPARE(names, (QStringList{QStringLiteral("r1.pdf"), QStringLiteral("p1.pdf"), QStringLiteral("p2.pdf"), QStringLiteral("u1.pdf"),
                                     QStringLiteral("u3.pdf"), QStringLiteral("t1.pdf"), QStringLiteral("u2.pdf"), QStringLiteral("m1.pdf")}));
        // Each flag matches a name above: tomorrow's t1 and u2 are false. m1 is true because it
        // belongs to today even though it comes last.
        QCOMPARE(today, (QList<bool>{true, true, true, true, true, false, false, true}));
    }

    // The hall's day: today when the venue has a session today, else the venue's first day; a
    // session's date counts even when its time cannot be read.
    void theHallsDayIsTodayOrTheVenuesFirstDay_data()
    {
        QTest::addColumn<QList<Session>>("sessions");
        QTest::addColumn<QDate>("day");

        const auto later = session("later", "2026-05-06", "10:00", "11:00");
        auto elsewhere = session("elsewhere", "2026-05-04", "9:00", "12:00");
        elsewhere.venue.venueId = QStringLiteral("hall-b");
        QTest::newRow("timed today") << QList<Session>{later, session("t", "2026-05-04", "10:00", "11:00"), elsewhere} << QDate(2026, 5, 4);
        QTest::newRow("no time today") << QList<Session>{later, session("t", "2026-05-04", nullptr, nullptr), elsewhere} << QDate(2026, 5, 4);
        QTest::newRow("time unreadable today") << QList<Session>{later, session("t", "2026-05-04", "soon", "later"), elsewhere} << QDate(2026, 5, 4);
        QTest::newRow("first day without a time") << QList<Session>{later, session("f", "2026-05-05", nullptr, nullptr), elsewhere} << QDate(2026, 5, 5);
        QTest::newRow("no readable date") << QList<Session>{session("n", "someday", nullptr, nullptr), elsewhere} << QDate();
    }
    void theHallsDayIsTodayOrTheVenuesFirstDay()
    {
        QFETCH(QList<Session>, sessions);
        QFETCH(QDate, day);
        // Rows leave the venue unset for the hall's own sessions, so they are given hall-a here.
        // "elsewhere" keeps hall-b and so must not count: in the "first day without a time" row it
        // falls on 5/4, yet the day is 5/5.
        for (auto &s : sessions)
            if (!s.venue.venueId)
                s.venue.venueId = QStringLiteral("hall-a");
        auto config = std::make_shared<AppConfigService>(nullptr, nullptr, std::nullopt);
        auto helper = std::make_shared<DownloadFileHelper>(config, [] { return nullptr; }, [] { return nullptr; }, nullptr);
        auto downloads = std::make_shared<HallDownloads>(helper, std::make_shared<EventBus>(), HallDownloads::Options{});
        // The clock reads 9:00 on 2026-05-04, so a row whose day is 2026-05-04 is today.
        const auto now = at("2026-05-04 9:00");
        HallKeeper keeper(QStringLiteral("hall-a"), downloads, [now] { return now; });
        keeper.programmeLoaded(sessions, std::nullopt);
        QCOMPARE(keeper.day(), day);
        // An invalid day, as in the "no readable date" row, never equals the clock's date, so
        // dayIsToday is false there.
        QCOMPARE(keeper.dayIsToday(), day == now.date());
    }

    void retryWaitsGrowWithJitterAndStartOverAfterSuccess_data()
    {
        QTest::addColumn<double>("random");
        QTest::addColumn<QList<qint64>>("waits");
        // The random value scales every wait. 0.5 leaves the doubling from 2000 unchanged, 0.0
        // gives 0.8 of it (1600) and 0.75 gives 1.1 of it (2200). The cap scales the same way:
        // 180000, 144000 and 198000. In the middle row, 128000 doubled is 256000, which is capped
        // to 180000.
        QTest::newRow("middle") << 0.5 << QList<qint64>{2000, 4000, 8000, 16000, 32000, 64000, 128000, 180000, 180000};
        QTest::newRow("shortest") << 0.0 << QList<qint64>{1600, 3200, 6400, 12800, 25600, 51200, 102400, 144000, 144000};
        QTest::newRow("longer") << 0.75 << QList<qint64>{2200, 4400, 8800, 17600, 35200, 70400, 140800, 198000, 198000};
    }
    void retryWaitsGrowWithJitterAndStartOverAfterSuccess()
    {
        QFETCH(double, random);
        QFETCH(QList<qint64>, waits);
        // Default options and a fixed random source make every wait predictable.
        RetrySchedule schedule({}, [random] { return random; });
        QList<qint64> seen;
        for (qsizetype i = 0; i < waits.size(); ++i)
            seen << schedule.nextWait().count();
        QCOMPARE(seen, waits);
        for (int i = 0; i < 100; ++i)
            schedule.nextWait(); // many failures cannot overflow the doubling
        // After more than a hundred failures the wait still equals the capped value.
        QCOMPARE(schedule.nextWait().count(), waits.last());
        schedule.reset();
        // After reset, the first wait is back to the start of the doubling.
        QCOMPARE(schedule.nextWait().count(), waits.first());
    }

    void statusVerdictAndWords_data()
    {
        QTest::addColumn<HallStatus::Links>("links");
        QTest::addColumn<HallStatus::Programme>("programme");
        QTest::addColumn<HallStatus::Files>("files");
        QTest::addColumn<HallStatus::Disk>("disk");
        QTest::addColumn<HallStatus::Verdict>("verdict");
        QTest::addColumn<QString>("text");

        // Links hold the main and the timer link. Files hold ready, total, first missing name and
        // whether a download is failing. Disk holds free bytes and bytes still needed.
        const HallStatus::Links up{true, true};
        const auto loaded = loadedAt("2026-05-04 9:12");
        const HallStatus::Files allFiles{12, 12, {}, false};
        // 20,000,000,000 bytes divided by 2^30 is about 18.626, which the text shows as "18.63
        // GiB".
        const HallStatus::Disk roomy{20'000'000'000, 0};
        QTest::newRow("ready") << up << loaded << allFiles << roomy << HallStatus::Verdict::Ready
                               << "Ready · Main link connected, timer link connected · Programme loaded at 09:12 · 12 of 12 files ready · Free disk 18.63 GiB";
        QTest::newRow("files coming") << up << loaded << HallStatus::Files{10, 12, QStringLiteral("keynote.pptx"), false} << roomy
                                      << HallStatus::Verdict::Working
                                      << "Working · Main link connected, timer link connected · Programme loaded at 09:12 · 10 of 12 files ready, first missing: keynote.pptx · Free disk 18.63 GiB";
        // With nothing loaded, the verdict is Working, not Needs attention. A default Disk adds no
        // disk part to the text.
        QTest::newRow("programme not loaded") << up << HallStatus::Programme{} << HallStatus::Files{} << HallStatus::Disk{}
                                              << HallStatus::Verdict::Working
                                              << "Working · Main link connected, timer link connected · Programme not loaded yet · 0 of 0 files ready";
        // Any link down makes the verdict Needs attention, even when everything else is ready.
        QTest::newRow("timer link down") << HallStatus::Links{true, false} << loaded << allFiles << roomy << HallStatus::Verdict::NeedsAttention
                                         << "Needs attention · Main link connected, timer link not connected · Programme loaded at 09:12 · 12 of 12 files ready · Free disk 18.63 GiB";
        // An offline programme is shown with the locale's short date and time instead of the
        // loaded-at clock time.
        QTest::newRow("offline programme") << up << loadedAt("2026-05-04 9:12", true) << allFiles << roomy << HallStatus::Verdict::NeedsAttention
                                           << "Needs attention · Main link connected, timer link connected · Offline: programme of 5/4/26 9:12 AM · 12 of 12 files ready · Free disk 18.63 GiB";
        // A failing download needs attention. Files still arriving without a failure, as in "files
        // coming", only count as Working.
        QTest::newRow("download failing") << up << loaded << HallStatus::Files{11, 12, QStringLiteral("video.mp4"), true} << roomy
                                          << HallStatus::Verdict::NeedsAttention
                                          << "Needs attention · Main link connected, timer link connected · Programme loaded at 09:12 · 11 of 12 files ready, first missing: video.mp4 · Free disk 18.63 GiB";
        // 3,145,728 bytes needed minus 1,048,576 free leaves 2,097,152, which is shown as "2.00
        // MiB more needed".
        QTest::newRow("disk full") << up << loaded << HallStatus::Files{11, 12, QStringLiteral("video.mp4"), false} << HallStatus::Disk{1'048'576, 3'145'728}
                                   << HallStatus::Verdict::NeedsAttention
                                   << "Needs attention · Main link connected, timer link connected · Programme loaded at 09:12 · 11 of 12 files ready, first missing: video.mp4 · Disk full: 2.00 MiB more needed";
    }
    void statusVerdictAndWords()
    {
        QFETCH(HallStatus::Links, links);
        QFETCH(HallStatus::Programme, programme);
        QFETCH(HallStatus::Files, files);
        QFETCH(HallStatus::Disk, disk);
        QFETCH(HallStatus::Verdict, verdict);
        QFETCH(QString, text);
        HallStatus status;
        status.setLinks(links);
        status.setProgramme(programme);
        status.setFiles(files);
        status.setDisk(disk);
        QCOMPARE(status.verdict(), verdict);
        QCOMPARE(status.text(), text);

        // The strip shows the verdict's colour and carries the same words for assistive technology.
        HallStatusStrip strip(&status);
        // The strip is laid out at a fixed width and its own preferred height, so the grab and the
        // screenshots have a stable size.
        strip.resize(900, strip.sizeHint().height());
        QCOMPARE(strip.accessibleName(), text);
        const auto picture = strip.grab().toImage();
        // Each verdict has its own colour. The pixel at (3,3), near the top-left corner, must
        // carry the colour of the verdict under test.
        const QColor expected(verdict == HallStatus::Verdict::Ready ? "#2e7d32" : verdict == HallStatus::Verdict::Working ? "#f9a825" : "#c62828");
        QCOMPARE(picture.pixelColor(3, 3), expected);
        // The file name comes from the row tag with spaces replaced, for example
        // "hall_status_files_coming".
        saveScreenshot(&strip, QStringLiteral("hall_status_") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    }

    void statusAnnouncesOnlyRealChangesAndTheStripFollows()
    {
        HallStatus status;
        HallStatusStrip strip(&status);
        QSignalSpy changed(&status, &HallStatus::changed);
        status.setLinks({true, true});
        // Setting the same links again must not emit changed. The count of two comes from the
        // first setLinks and from setFiles.
        status.setLinks({true, true});
        status.setFiles({1, 2, QStringLiteral("a.pdf"), false});
        QCOMPARE(changed.count(), 2);
        // The strip, built before the changes, picks up the latest text for its accessible name.
        QCOMPARE(strip.accessibleName(), status.text());
    }

    void theStripInEveryLanguage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
        QTest::newRow("zh_TW") << QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    }
    void theStripInEveryLanguage()
    {
        QFETCH(QLocale, locale);
        // The language is both picked and loaded so that I18n::of() and the status text use it.
        // The end of the test restores English for the tests that follow.
        GeneratedLocalizationsDelegate::pick(locale);
        GeneratedLocalizationsDelegate::load(locale);
        HallStatus status;
        // The timer link is down, so every language shows the Needs attention verdict.
        status.setLinks({true, false});
        status.setProgramme(loadedAt("2026-05-04 9:12"));
        status.setFiles({10, 12, QStringLiteral("keynote.pptx"), false});
        status.setDisk({20'000'000'000, 0});
        HallStatusStrip strip(&status);
        // A one-venue setup bar with v1 chosen and following on, captured for each language's
        // screenshot.
        HallSetupBar bar({SessionVenue{QStringLiteral("v1"), QStringLiteral("Hall A")}}, QStringLiteral("v1"), true);
        QVERIFY(status.text().contains(I18n::of().hallStatusNeedsAttention()));
        // The first-missing phrase wraps the files-ready phrase. Checking with the same translated
        // pieces avoids hard-coding each language's wording.
        QVERIFY(status.text().contains(I18n::of().hallStatusFirstMissing(I18n::of().sessionPageFilesReady(10, 12), QStringLiteral("keynote.pptx"))));
        // Each language's own punctuation, none of it Latin in Chinese.
        if (locale.language() == QLocale::Chinese) {
            QVERIFY(!status.text().contains(QStringLiteral("Needs attention")));
            // No ASCII comma may appear, which shows that the separators come from the translation
            // and are not fixed in the code.
            QVERIFY2(!status.text().contains(QLatin1Char(',')), qPrintable(status.text()));
        }
        strip.resize(900, strip.sizeHint().height());
        bar.resize(600, bar.sizeHint().height());
        saveScreenshot(&strip, QStringLiteral("hall_status_strip_") + locale.name());
        saveScreenshot(&bar, QStringLiteral("hall_setup_bar_") + locale.name());
        GeneratedLocalizationsDelegate::pick(QLocale(QLocale::English, QLocale::UnitedStates));
        GeneratedLocalizationsDelegate::load(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void theSetupBarShowsAndReportsTheChoices()
    {
        // The middle venue has no id, so the combo cannot store it and it is left out.
        const QList<SessionVenue> venues{{QStringLiteral("v1"), QStringLiteral("Hall A")}, {std::nullopt, QStringLiteral("No id")},
                                         {QStringLiteral("v2"), QStringLiteral("Hall B")}};
        HallSetupBar bar(venues, QStringLiteral("v2"), false);
        auto *combo = bar.findChild<QComboBox *>(QStringLiteral("hallVenue"));
        auto *follow = bar.findChild<QCheckBox *>(QStringLiteral("followProgramme"));
        QVERIFY(combo && follow);
        // "none", then the venues that can be stored (one without an identifier cannot).
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), I18n::of().sessionPageHallNone());
        // The stored id v2 selects Hall B, even though Hall B was third in the venue list.
        QCOMPARE(combo->currentText(), QStringLiteral("Hall B"));
        QVERIFY(!follow->isChecked());

        QSignalSpy chosen(&bar, &HallSetupBar::hallChosen);
        QSignalSpy following(&bar, &HallSetupBar::followProgrammeChanged);
        // Index 1 reports v1. Index 0 is "none" and reports an empty optional.
        Q_EMIT combo->activated(1);
        Q_EMIT combo->activated(0);
        // The box starts unchecked, so one click emits a single change to true.
        follow->click();
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen[0][0].value<std::optional<QString>>(), std::optional<QString>(QStringLiteral("v1")));
        QCOMPARE(chosen[1][0].value<std::optional<QString>>(), std::nullopt);
        QCOMPARE(following.count(), 1);
        QCOMPARE(following[0][0].toBool(), true);
    }

    // Where "home" leads: a hall's computer goes to its session room once after each sign-in (the
    // stored one at start, or a new one), every other time home.
    void aHallsComputerStartsInItsSessionRoom_data()
    {
        QTest::addColumn<bool>("signedInAtStart");
        QTest::addColumn<QString>("hall");  // empty: none
        QTest::addColumn<QString>("steps"); // "home" asks for the page; "signIn", "signOut", "setHall"
        QTest::addColumn<QString>("shown"); // the page of each "home"
        QTest::newRow("a hall started signed in") << true << "v1" << "home home" << "sessionRoom home";
        QTest::newRow("another computer") << true << "" << "home home" << "home home";
        QTest::newRow("a hall signed in on the login screen") << false << "v1" << "home signIn home home" << "home sessionRoom home";
        QTest::newRow("a hall signed out and in again") << true << "v1" << "home signOut home signIn home" << "sessionRoom home sessionRoom";
        QTest::newRow("the hall set after the start") << true << "" << "home setHall home" << "home home";
    }
    void aHallsComputerStartsInItsSessionRoom()
    {
        QFETCH(bool, signedInAtStart);
        QFETCH(QString, hall);
        QFETCH(QString, steps);
        QFETCH(QString, shown);
        const auto event = QStringLiteral("DEMO2026");
        auto config = std::make_shared<AppConfigService>(nullptr, nullptr, std::nullopt);
        runTask(config->setEventId(event));
        // The hall is stored for this event's id, the same id setEventId set just above.
        if (!hall.isEmpty())
            runTask(config->setHallVenueId(event, hall));
        auto auth = std::make_shared<AuthHelper>(AuthHelper::Services{});
        if (signedInAtStart)
            auth->setAccessToken(QStringLiteral("token"));
        // Each factory builds a page whose kind is its name, so the test can read which page
        // homePage chose.
        const auto page = [](const char *kind) { return [kind] { return Page{QString::fromLatin1(kind), {}}; }; };
        // The factories are given in order: the plain home page, then the session room.
        HallStartPage start(auth, config, {page("home"), page("sessionRoom")});

        QStringList pages;
        // Steps run in order against the same HallStartPage, so the rule of once after each
        // sign-in is checked across sign-outs and new sign-ins.
        for (const auto &step : steps.split(QLatin1Char(' '))) {
            if (step == QStringLiteral("home"))
                pages << start.homePage().kind;
            else if (step == QStringLiteral("signIn"))
                auth->setAccessToken(QStringLiteral("token"));
            else if (step == QStringLiteral("signOut"))
                auth->clean();
            else if (step == QStringLiteral("setHall"))
                runTask(config->setHallVenueId(event, QStringLiteral("v1")));
        }
        QCOMPARE(pages.join(QLatin1Char(' ')), shown);
    }

    // A hall just set up (or started while someone clicks) leaves the room to the operator for the
    // quiet period before it follows the programme.
    void aNewHallWaitsBeforeItFollows_data()
    {
        QTest::addColumn<int>("minutesLater");
        QTest::addColumn<bool>("shown");
        QTest::newRow("at once") << 0 << false;
        QTest::newRow("four minutes later") << 4 << false;
        QTest::newRow("five minutes later") << 5 << true;
    }
    void aNewHallWaitsBeforeItFollows()
    {
        QFETCH(int, minutesLater);
        QFETCH(bool, shown);
        auto config = std::make_shared<AppConfigService>(nullptr, nullptr, std::nullopt);
        auto helper = std::make_shared<DownloadFileHelper>(config, [] { return nullptr; }, [] { return nullptr; }, nullptr);
        auto downloads = std::make_shared<HallDownloads>(helper, std::make_shared<EventBus>(), HallDownloads::Options{});
        auto now = at("2026-05-04 10:30");
        // The clock captures now by reference, so advancing now below moves the keeper's time.
        HallKeeper keeper(QStringLiteral("hall-a"), downloads, [&now] { return now; });
        QSignalSpy show(&keeper, &HallKeeper::showSession);
        auto running = withFiles("running", "hall-a", "2026-05-04", "10:00", "11:00", {});
        running.id = QStringLiteral("s1");
        keeper.programmeLoaded({running}, std::nullopt);
        // Turning following on marks the start of the quiet period at 10:30.
        keeper.setFollowProgramme(true);
        now = now.addSecs(minutesLater * 60);
        // The check runs at the moved time. It is five minutes before the running session s1 is
        // shown; at four minutes nothing is shown yet.
        keeper.checkFollow();
        QCOMPARE(show.count() > 0, shown);
    }

    // The bus outlives the session room: a hall that is gone hears no more of the main link.
    void aHallThatIsGoneHearsNothingFromTheBus()
    {
        HallParts parts(false);
        // The hall is built in a local buffer so its memory stays reachable after destruction and
        // can be overwritten.
        alignas(SessionRoomHall) std::byte place[sizeof(SessionRoomHall)];
        auto *hall = new (place) SessionRoomHall(parts.parts(), parts.room);
        runTask(hall->start());
        QVERIFY(hall->keeper());
        hall->~SessionRoomHall();
        // What was the hall is garbage now: a handler left on the bus would follow it.
        std::memset(place, 0xA5, sizeof place);
        bool heard = false;
        auto listener = parts.bus->on<SocketOnDisconnect>([&heard](const SocketOnDisconnect &) { heard = true; });
        // Connect and disconnect are both fired on the bus. The hall had listened for the main
        // link's changes.
        parts.bus->fire(SocketOnConnect{});
        parts.bus->fire(SocketOnDisconnect{});
        // The test's own listener must still hear the disconnect, which shows the bus delivered
        // the events. QTRY_VERIFY lets the event loop run until the flag is set.
        QTRY_VERIFY(heard);
        // The test's listener is removed before the parts and their bus go away.
        listener.cancel();
    }

    // Only a load of the programme sets the status's time of it, not a topic update.
    void onlyALoadSetsTheProgrammesTime()
    {
        HallParts parts(false);
        SessionRoomHall hall(parts.parts(), parts.room);
        runTask(hall.start());
        const auto keeper = hall.keeper();
        // start loaded the programme at the parts' clock time, 10:30.
        const auto loadedAt = parts.now;
        QCOMPARE(keeper->status().programme().loadedAt, std::optional(loadedAt));
        // The clock moves ten minutes, so a topic update that restamped the load time would show
        // 10:40.
        parts.now = parts.now.addSecs(10 * 60);
        parts.topicUpdate("live");
        // Confirms the update reached the programme, so the unchanged time below is meaningful.
        QCOMPARE(parts.note(), QStringLiteral("live"));
        QCOMPARE(keeper->status().programme().loadedAt, std::optional(loadedAt));
    }

    // Reloads run one at a time: those asked for while one is on its way make one more after it.
    void reloadsRunOneAtATime()
    {
        HallParts parts(false);
        SessionRoomHall hall(parts.parts(), parts.room);
        runTask(hall.start());
        const auto held = std::make_shared<Completion<bool>>();
        // While held is set, the repository's fetch waits until it completes.
        parts.repo->holdAll = held;
        const auto callsBefore = parts.repo->fetchAllCalls;
        for (int i = 0; i < 3; ++i)
            Q_EMIT hall.keeper()->reloadWanted();
        // Three requests while a fetch is open start only one fetch.
        QCOMPARE(parts.repo->fetchAllCalls, callsBefore + 1);
        held->complete(true);
        // Completing the held fetch lets exactly one follow-up fetch run, covering all the waiting
        // requests.
        QTRY_COMPARE(parts.repo->fetchAllCalls, callsBefore + 2);
        // Running the event loop further shows that no third fetch was queued.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(parts.repo->fetchAllCalls, callsBefore + 2);
    }

    // A topic update that arrives while a reload's answer is on its way is applied to that answer.
    void anUpdateDuringAReloadOutlivesItsAnswer()
    {
        HallParts parts(false);
        SessionRoomHall hall(parts.parts(), parts.room);
        runTask(hall.start());
        const auto held = std::make_shared<Completion<bool>>();
        parts.repo->holdAll = held;
        Q_EMIT hall.keeper()->reloadWanted();
        // The topic object on show before the reload, kept to detect when the reload's answer
        // replaces it.
        const auto shownTopic = parts.programme->sessions().first().populateTopics.first();
        parts.topicUpdate("during the fetch");
        held->complete(true);
        // A new topic object means the reload's answer has been applied.
        QTRY_VERIFY(parts.programme->sessions().first().populateTopics.first() != shownTopic);
        // The answer's own note is "as fetched". The live note written during the fetch must win
        // over it.
        QCOMPARE(parts.note(), QStringLiteral("during the fetch"));
    }

    // Following shows the session the way the operator would choose it: its venue on its date first.
    void followingChoosesTheVenueOnTheDateThenTheSession()
    {
        HallParts parts(true);
        SessionRoomHall hall(parts.parts(), parts.room);
        runTask(hall.start());
        // Requests made during start are dropped, so only the ones from the follow check are
        // compared.
        parts.room.asked.clear();
        // Five minutes pass, the quiet period, so checkFollow may now show the running session.
        parts.now = parts.now.addSecs(5 * 60);
        hall.keeper()->checkFollow();
        // The venue and date are requested before the session id, in that order.
        QTRY_COMPARE(parts.room.asked, (QStringList{QStringLiteral("hall-a on 2026-05-04"), QStringLiteral("s1")}));
    }
};

// QTEST_MAIN supplies main and the application object that the widget tests need.
QTEST_MAIN(TestHall)
#include "tst_hall.moc"

// Topic updates against the development servers: an update sent through the administrator route
// reaches the programme over the main link and its file is downloaded; updates that change nothing;
// reloads of a session, held and released in the order each case needs, never putting older notes
// back.

#include "core/session_room/topic_updates.h"
#include "core/utilities/download_file_helper.h"
#include "core/utilities/session_downloads.h"
#include "dev_servers_test.h"
#include "held_session_repo.h"
#include "nv_event_bus/event_bus.h"
#include "session_room_fixture.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {

// Upper bound, 15 seconds, for waits on things that arrive over the main link or through a
// download: a topic's note changing, or a downloaded file appearing on disk.
constexpr int linkWaitMs = 15000;

// Builds the message that receive() takes: a payload array holding one entry with sessionCode, id,
// note and files. Files defaults to an empty array, so callers that pass none send an update
// without files.
Json topicUpdate(const QString &sessionCode, const QString &id, const QString &note, const Json &files = Json::array())
{
    return Json{{"payload", Json::array({Json{{"sessionCode", sessionCode.toStdString()}, {"id", id.toStdString()},
                                               {"note", note.toStdString()}, {"files", files}}})}};
}

// Each call builds its own SessionDownloads from the located download helper and event bus. The
// TopicUpdates it returns works on the given programme and on the main link.
std::shared_ptr<TopicUpdates> updatesOf(std::shared_ptr<SessionProgramme> programme)
{
    const auto downloads = std::make_shared<SessionDownloads>(locate<DownloadFileHelper>(), locate<EventBus>());
    return std::make_shared<TopicUpdates>(std::move(programme), SessionRoom::mainLink(), downloads);
}

// A programme over the sessions the event API serves, fetched through a repository that holds its
// answers, and its topic updates.
struct Held {
    // The tests fill its all, one and answers fields and complete its release. They read
    // fetchOneCalls to know a single-session fetch has started before acting.
    std::shared_ptr<HeldSessionRepo> repo = std::make_shared<HeldSessionRepo>();
    std::shared_ptr<SessionProgramme> programme;
    std::shared_ptr<TopicUpdates> updates;

    // Loads the served programme first only to copy its sessions into repo->all. It then loads a
    // second programme over the repo, so the programme under test holds the served sessions but
    // fetches through the repo. The updates are built last, over that second programme.
    Held()
    {
        const auto served = SessionRoom::programme();
        runTask(served->load(), 20000);
        repo->all = served->sessions();
        programme = SessionRoom::programme(repo);
        runTask(programme->load(), 20000);
        updates = updatesOf(programme);
    }
};

} // namespace

class TestTopicUpdates : public DevServersTest {
    Q_OBJECT

    static std::shared_ptr<PopulateTopic> topicById(const Session &session, const QString &id)
    {
        // Linear search by id; returns an empty pointer when no topic matches.
        for (const auto &topic : session.populateTopics)
            if (topic->id == id)
                return topic;
        return {};
    }

private Q_SLOTS:

    // Listening starts before the room is joined. The wait for one member in Hall A makes sure the
    // admin update has a recipient. The date, venue and first filtered session are then chosen,
    // and the revision is noted so a change can be seen.
    void anUpdateOverTheLinkChangesTheTopicAndDownloadsItsFile()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto programme = SessionRoom::programme();
        runTask(programme->load(), 20000);
        const auto updates = updatesOf(programme);
        QSignalSpy changed(updates.get(), &TopicUpdates::changed);
        QSignalSpy failed(updates.get(), &TopicUpdates::failed);
        updates->listen();
        SessionRoom::mainLink()->roomJoin({QStringLiteral("Hall A")});
        QTRY_COMPARE(room.members("main", QStringLiteral("Hall A")), 1);
        programme->chooseDate(*dateOf(programme->dates(), QStringLiteral("2026-05-04")));
        programme->chooseVenue(venueNamed(programme->venues(), QStringLiteral("Hall A")));
        programme->filter();
        const auto session = programme->filteredSessions().first();
        programme->chooseSession(session);
        const auto revision = programme->revision();

        // The last active topic is the target. Its object is stored first under the key so the
        // download has content; for a session code S, name is S/09.20260504-120000.revised.pdf.
        const auto topic = session.activePopulateTopics().last();
        const auto name = *session.code + QStringLiteral("/09.20260504-120000.revised.pdf");
        const auto key = QStringLiteral("stavo/DEMO2026/") + name;
        _servers->admin("objects/put", {{"key", key.toStdString()}, {"text", "revised slides"}});
        const Json file{{"active", true}, {"deleted", false}, {"_id", "revised-1"}, {"created", "2026-05-04T12:00:00.000Z"},
                        {"fullpath", (_servers->address("objectStore") + QLatin1Char('/') + key).toStdString()}, {"name", name.toStdString()}};
        const auto answer = _servers->admin("topic-update", {{"eventShortCode", "DEMO2026"}, {"sessionCode", session.code->toStdString()},
                                                             {"topicId", topic->id->toStdString()}, {"note", "Use the revised deck"},
                                                             {"files", Json::array({file})}});
        // The admin answer names the room the update went to, which must be the one joined above.
        QCOMPARE(answer.value("room", std::string()), std::string("Hall A"));

        // The one topic object every list shares.
        QTRY_COMPARE_WITH_TIMEOUT(topic->note, std::optional(QStringLiteral("Use the revised deck")), linkWaitMs);
        // The selected session's topic shows the same note, so the update reached the selected
        // session through the shared topic and not a separate copy.
        QCOMPARE(topicById(*programme->selectedSession(), *topic->id)->note, topic->note);
        QCOMPARE(topic->activeFiles().size(), 1);
        QVERIFY(programme->revision() > revision);
        // The download lands under documentsPath/stavo/ followed by the name. That is the object
        // key without its stavo/DEMO2026/ prefix, so the session code becomes a folder.
        const auto copy = locate<AppConfigService>()->documentsPath() + QStringLiteral("/stavo/") + name;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copy), linkWaitMs);
        QFile stored(copy);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), QByteArray("revised slides"));
        // One changed signal for one update, and no failure.
        QCOMPARE(changed.size(), 1);
        QVERIFY(failed.isEmpty());
        updates->stopListening();
    }

    // Three cases that must leave every note and the revision as they were. An empty message means
    // no failed signal is expected; the unknown cases expect the exception text carried by failed,
    // with zero matches.
    void updatesThatChangeNothing_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("sessionCode");
        QTest::addColumn<QString>("topicId");
        QTest::addColumn<QString>("message");
        QTest::newRow("before the sessions are loaded") << false << QStringLiteral("DEMO2026-S01") << QStringLiteral("DEMO2026-T001") << QString();
        QTest::newRow("unknown session") << true << QStringLiteral("NOPE") << QStringLiteral("DEMO2026-T001")
                                         << QStringLiteral("Exception: 0 sessions with duplicate session code (code: NOPE)");
        QTest::newRow("unknown topic") << true << QStringLiteral("DEMO2026-S01") << QStringLiteral("NOPE")
                                       << QStringLiteral("Exception: 0 topics with duplicate topic id (id: NOPE)");
    }
    // Snapshots every topic's note before and after a single receive(). The comparison is by
    // position, so the programme's session and topic order must not change between the two loops.
    void updatesThatChangeNothing()
    {
        QFETCH(bool, loaded);
        QFETCH(QString, sessionCode);
        QFETCH(QString, topicId);
        QFETCH(QString, message);
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto programme = SessionRoom::programme();
        if (loaded)
            runTask(programme->load(), 20000);
        const auto updates = updatesOf(programme);
        QSignalSpy changed(updates.get(), &TopicUpdates::changed);
        QSignalSpy failed(updates.get(), &TopicUpdates::failed);
        const auto revision = programme->revision();
        QList<std::optional<QString>> notes;
        for (const auto &session : programme->sessions())
            for (const auto &topic : session.populateTopics)
                notes << topic->note;
        updates->receive(topicUpdate(sessionCode, topicId, QStringLiteral("changed")));
        // Takes the first argument of the first failed emission, or an empty string when nothing
        // failed, so all rows compare the same way.
        QCOMPARE(failed.isEmpty() ? QString() : failed.first().first().toString(), message);
        QVERIFY(changed.isEmpty());
        QList<std::optional<QString>> after;
        for (const auto &session : programme->sessions())
            for (const auto &topic : session.populateTopics)
                after << topic->note;
        QCOMPARE(after, notes);
        QCOMPARE(programme->revision(), revision);
    }

    // A link update that arrives while a reload's fetch is held must survive the reload's answer.
    // Topics the update did not touch still take the reloaded note.
    void aReloadDoesNotOverwriteANewerUpdate()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        Held held;
        const auto &[repo, programme, updates] = held;
        const auto session = programme->sessions().first();
        const auto updated = session.activePopulateTopics().first();
        const auto untouched = session.activePopulateTopics().last();
        repo->one = answerWithNotes(session, QStringLiteral("from the reload"));

        // Waiting for fetchOneCalls to reach 1 puts the link update strictly after the fetch
        // started and before its answer is released.
        auto reload = updates->reload(session);
        QTRY_COMPARE(repo->fetchOneCalls, 1);
        updates->receive(topicUpdate(*session.code, *updated->id, QStringLiteral("from the link")));
        QCOMPARE(updated->note, std::optional(QStringLiteral("from the link")));
        repo->release->complete(true);
        // An empty optional from the reload task means it finished without a failure text.
        QCOMPARE(runTask(std::move(reload), 10000), std::optional<QString>());
        QCOMPARE(updated->note, std::optional(QStringLiteral("from the link")));
        QCOMPARE(untouched->note, std::optional(QStringLiteral("from the reload")));
    }

    void theNewestReloadWinsOverAnOlderAnswerThatComesLast()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        Held held;
        const auto &[repo, programme, updates] = held;
        const auto session = programme->sessions().first();
        // Each answer carries its own Completion, so the test decides which fetch returns first.
        const auto answer = [&](const QString &note) { return std::pair{answerWithNotes(session, note), std::make_shared<Completion<bool>>()}; };
        repo->answers = {answer(QStringLiteral("older")), answer(QStringLiteral("newer"))};

        // Two reloads of one session overlap; the answer to the second comes first.
        auto first = updates->reload(session);
        auto second = updates->reload(session);
        QTRY_COMPARE(repo->fetchOneCalls, 2);
        // The second reload's answer is released first and the first's last. Every topic must end
        // with "newer", so the older answer arriving late is not applied.
        repo->answers[1].second->complete(true);
        QCOMPARE(runTask(std::move(second), 10000), std::optional<QString>());
        repo->answers[0].second->complete(true);
        QCOMPARE(runTask(std::move(first), 10000), std::optional<QString>());
        for (const auto &topic : session.populateTopics)
            QCOMPARE(topic->note, std::optional(QStringLiteral("newer")));

        // A later reload is applied again.
        repo->one = answerWithNotes(session, QStringLiteral("latest"));
        repo->release->complete(true);
        runTask(updates->reload(session), 10000);
        QCOMPARE(session.populateTopics.first()->note, std::optional(QStringLiteral("latest")));
    }

    void aReloadThatMeetsAnUnknownTopicStillDownloadsTheUpdatedOnes()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        Held held;
        const auto &[repo, programme, updates] = held;
        // Released up front, so the reload below is not held.
        repo->release->complete(true);
        // A topic without a file yet; the answer gives it one and adds a topic the client does
        // not know.
        std::optional<Session> chosen;
        // Finds the first active topic without active files. The !chosen test stops the inner loop
        // after a match, so later sessions never overwrite the choice.
        qsizetype index = -1;
        for (const auto &session : programme->sessions()) {
            for (qsizetype i = 0; i < session.populateTopics.size() && !chosen; ++i) {
                if (session.populateTopics[i]->isActive() && !session.populateTopics[i]->hasActiveFiles()) {
                    chosen = session;
                    index = i;
                }
            }
        }
        QVERIFY(chosen);
        // The answer is edited from copyOf(*chosen): it gives the chosen topic one file and
        // appends a topic with an id the client lacks.
        auto answer = copyOf(*chosen);
        const auto name = *chosen->code + QStringLiteral("/01.20260504-130000.late.pdf");
        const auto key = QStringLiteral("stavo/DEMO2026/") + name;
        _servers->admin("objects/put", {{"key", key.toStdString()}, {"text", "late upload"}});
        SessionFile late;
        late.active = true;
        late._id = QStringLiteral("late-1");
        late.name = name;
        late.fullpath = _servers->address("objectStore") + QLatin1Char('/') + key;
        answer.populateTopics[index]->files = {late};
        // The stranger is a copy of the first topic with only its id changed.
        auto stranger = std::make_shared<PopulateTopic>(*answer.populateTopics.first());
        stranger->id = QStringLiteral("UNKNOWN-TOPIC");
        answer.populateTopics.append(stranger);
        repo->one = answer;

        // The reload reports the unknown topic as its failure. The known topic still receives its
        // file, and that file is still downloaded.
        const auto failure = runTask(updates->reload(*chosen), 10000);
        QCOMPARE(failure, std::optional(QStringLiteral("Exception: 0 topics with duplicate topic id (id: UNKNOWN-TOPIC)")));
        QCOMPARE(chosen->populateTopics[index]->files.size(), 1);
        const auto copy = locate<AppConfigService>()->documentsPath() + QStringLiteral("/stavo/") + name;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copy), linkWaitMs);
    }
};

// Qt Test's entry point runs every private slot of TestTopicUpdates; the data functions feed the
// slots of the same name.
QTEST_MAIN(TestTopicUpdates)
#include "tst_topic_updates.moc"

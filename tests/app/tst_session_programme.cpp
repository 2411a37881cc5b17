// The programme and the choices in it, against the development servers' event API: the sessions
// and their dates, the stored programme when the API cannot be reached, the sessions each choice
// shows.

#include "dev_servers_test.h"
#include "held_session_repo.h"
#include "session_room_fixture.h"

#include <QTest>

namespace {

// Runs the task to completion with a limit of 20000 and turns any exception into its text through
// exceptionText; an empty string means the task succeeded, which is why callers compare the result
// with QString() to assert success.
QString failureOf(QCoro::Task<> task)
{
    try {
        runTask(std::move(task), 20000);
    } catch (...) {
        return exceptionText(std::current_exception());
    }
    return QString();
}

// Builds a bare session with no id; its code joins date and venue with a space, e.g. "2026-05-04
// Hall A", so two sessions built for the same date and venue share a code unless one is
// overwritten.
Session sessionAt(const QString &date, const QString &venue)
{
    Session session;
    session.code = date + QLatin1Char(' ') + venue;
    // The date is wrapped in SessionDate, and the programme groups sessions into its dates list by
    // this value.
    session.date = SessionDate(date);
    session.venue.venue = venue;
    // The venue string serves as both the venue's name and its id, so venueNamed and any match by
    // id see the same value.
    session.venue.venueId = venue;
    return session;
}

// Three sessions over `repo`: "s1" and "s2" in Hall A on 2026-05-04, "s3" in Hall B on the next
// day; "s1" has the topic "t1". Loaded, for a programme of the event "DEMO".
std::shared_ptr<SessionProgramme> heldProgramme(const std::shared_ptr<HeldSessionRepo> &repo)
{
    // Only s1 carries a topic, and its id "t1" is what the reload tests look for after the topic
    // object has been replaced.
    auto s1 = sessionAt(QStringLiteral("2026-05-04"), QStringLiteral("Hall A"));
    s1.id = QStringLiteral("s1");
    auto topic = std::make_shared<PopulateTopic>();
    topic->id = QStringLiteral("t1");
    s1.populateTopics << topic;
    auto s2 = sessionAt(QStringLiteral("2026-05-04"), QStringLiteral("Hall A"));
    s2.id = QStringLiteral("s2");
    // Gives s2 its own code; otherwise it would equal s1's "2026-05-04 Hall A", since both share
    // date and venue.
    s2.code = QStringLiteral("second");
    auto s3 = sessionAt(QStringLiteral("2026-05-05"), QStringLiteral("Hall B"));
    s3.id = QStringLiteral("s3");
    repo->all = {s1, s2, s3};
    // The configuration must have an id before loading; loadingFailures shows that clearing it
    // makes load fail with "Stavo Invalid".
    locate<Stavo>()->id = QStringLiteral("stavo");
    locate<Stavo>()->eventShortCode = QStringLiteral("DEMO");
    // The programme is built over the held repo instead of the development servers, so tests edit
    // repo->all to change what the next load or reload answers.
    const auto programme = SessionRoom::programme(repo);
    runTask(programme->load());
    return programme;
}

// Returns the first session whose id matches; callers only pass ids they know were loaded, since
// the result of find_if is dereferenced without a check.
const Session &sessionWithId(const QList<Session> &sessions, const QString &id)
{
    return *std::find_if(sessions.cbegin(), sessions.cend(), [&](const Session &s) { return s.id == id; });
}

} // namespace

// Each slot builds its own programme, either against the development servers through a SessionRoom
// for an event code or over a HeldSessionRepo inside an AppRegistry.
class TestSessionProgramme : public DevServersTest {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every slot; a failure rule with status 0 lifts any injected failure on /sessions,
    // so the next test starts with the event API answering again.
    void cleanup() { _servers->admin("fail", {{"path", "/sessions"}, {"status", 0}}); }

    void loadingFillsTheDatesAndShowsEverySession()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto programme = SessionRoom::programme();
        runTask(programme->load(), 20000);
        // The "DEMO2026" event on the development servers holds 60 sessions over three days.
        QCOMPARE(programme->sessions().size(), 60);
        QStringList dates;
        for (const auto &date : programme->dates())
            dates << *date.date;
        // Dates are listed newest first, while the sessions themselves run oldest first, as the
        // loop below checks pair by pair.
        QCOMPARE(dates, (QStringList{QStringLiteral("2026-05-06"), QStringLiteral("2026-05-05"), QStringLiteral("2026-05-04")}));
        for (int i = 1; i < programme->sessions().size(); ++i)
            QVERIFY(*programme->sessions()[i - 1].date.date <= *programme->sessions()[i].date.date);
        // With no date, venue or session chosen, the filter keeps every session.
        QCOMPARE(programme->filteredSessions().size(), 60);
        // An empty offlineSince marks a programme that came from the event API rather than from
        // the stored copy.
        QVERIFY(!programme->offlineSince());
    }

    void loadingFailures_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("message");
        // "id" clears the configuration's id before loading; the failure text is matched only by
        // its start.
        QTest::newRow("invalid configuration") << QStringLiteral("id") << QStringLiteral("Exception: Stavo Invalid");
        // "api" makes /sessions answer 503 on a fresh start, where there is no stored programme to
        // fall back on, so load throws; the text is matched by prefix because the request's
        // address follows "GET ".
        QTest::newRow("event API fails, nothing stored") << QStringLiteral("api") << QStringLiteral("HttpException: status 503 from GET ");
    }
    void loadingFailures()
    {
        QFETCH(QString, broken);
        QFETCH(QString, message);
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        if (broken == QStringLiteral("id"))
            locate<Stavo>()->id.reset();
        else
            _servers->admin("fail", {{"path", "/sessions"}, {"status", 503}, {"message", "Injected failure"}});
        const auto programme = SessionRoom::programme();
        const auto failure = failureOf(programme->load());
        // QVERIFY2 prints the actual failure text when the prefix does not match.
        QVERIFY2(failure.startsWith(message), qPrintable(failure));
        // A failed load leaves the programme empty: no dates and no sessions.
        QVERIFY(programme->dates().isEmpty());
        QVERIFY(programme->sessions().isEmpty());
    }

    void offlineProgrammeWhenTheEventApiIsDown()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto online = SessionRoom::programme();
        // This first load from the API is what gets stored; the offline load below depends on it
        // having run.
        runTask(online->load(), 20000);
        QCOMPARE(online->sessions().size(), 60);
        QVERIFY(!online->offlineSince());

        _servers->admin("fail", {{"path", "/sessions"}, {"status", 503}});
        const auto offline = SessionRoom::programme();
        // With /sessions failing, load still succeeds, an empty failure text, by taking the stored
        // programme, and it sets offlineSince.
        QCOMPARE(failureOf(offline->load()), QString());
        QVERIFY(offline->offlineSince());
        // The stored programme keeps the same three dates and 60 sessions as the online one.
        QCOMPARE(offline->dates().size(), 3);
        QCOMPARE(offline->sessions().size(), 60);
        // What a session shows survives the store: topics, their times, files and notes.
        const auto &first = online->sessions().first();
        const auto &stored = offline->sessions().first();
        QCOMPARE(stored.code, first.code);
        QCOMPARE(stored.populateTopics.size(), first.populateTopics.size());
        QCOMPARE(stored.populateTopics.first()->endTime, first.populateTopics.first()->endTime);
        QCOMPARE(stored.populateTopics.first()->files.size(), first.populateTopics.first()->files.size());
        QCOMPARE(stored.populateTopics.first()->note, first.populateTopics.first()->note);

        // Status 0 lifts the injected failure, so the third programme loads from the API and
        // offlineSince stays empty.
        _servers->admin("fail", {{"path", "/sessions"}, {"status", 0}});
        const auto back = SessionRoom::programme();
        runTask(back->load(), 20000);
        QVERIFY(!back->offlineSince());
    }

    void choicesFilterTheSessions()
    {
        // "DEMO2000" is the large event of 2000 sessions, spread so that a date offers 20 venues.
        SessionRoom room(*_servers, QStringLiteral("DEMO2000"));
        const auto programme = SessionRoom::programme();
        runTask(programme->load(), 20000);
        QCOMPARE(programme->sessions().size(), 2000);

        programme->chooseDate(*dateOf(programme->dates(), QStringLiteral("2026-06-01")));
        // filteredSessions reflects the choices only after filter() has run, so each choice here
        // is followed by it before the sessions are read.
        programme->filter();
        QCOMPARE(programme->venues().size(), 20);
        // Choosing a date alone leaves no venue selected.
        QVERIFY(!programme->selectedVenue());
        // The date's session count is kept so that dropping the venue later can be checked against
        // it.
        const auto onTheDate = programme->filteredSessions().size();
        for (const auto &session : programme->filteredSessions())
            QCOMPARE(session.date.date, std::optional(QStringLiteral("2026-06-01")));

        programme->chooseVenue(venueNamed(programme->venues(), QStringLiteral("Room 03")));
        programme->filter();
        // Room 03 has 20 sessions on 2026-06-01.
        QCOMPARE(programme->filteredSessions().size(), 20);

        // Another date with the same venue: the venue stays, its sessions of that date are shown.
        programme->chooseDate(*dateOf(programme->dates(), QStringLiteral("2026-06-02")));
        // The chosen venue survives the date change because Room 03 also has sessions on
        // 2026-06-02.
        QVERIFY(programme->chosenVenueOnDate());
        programme->filter();
        QVERIFY(!programme->filteredSessions().isEmpty());
        for (const auto &session : programme->filteredSessions())
            QVERIFY(session.date.date == QStringLiteral("2026-06-02") && session.venue.venue == QStringLiteral("Room 03"));

        // The venue reset: the date's sessions; the date reset too: all of them.
        programme->chooseVenue(std::nullopt);
        programme->filter();
        // Dropping the venue brings back exactly the sessions of the chosen date.
        QCOMPARE(programme->filteredSessions().size(), onTheDate);
        programme->chooseVenue(venueNamed(programme->venues(), QStringLiteral("Room 03")));
        // Clearing the date also drops the venue chosen just before it, and the filter then keeps
        // all 2000 sessions.
        programme->clearDate();
        QVERIFY(!programme->selectedVenue());
        programme->filter();
        QCOMPARE(programme->filteredSessions().size(), programme->sessions().size());
    }

    void aVenueStaysOnlyWhereItHasSessions_data()
    {
        QTest::addColumn<QString>("venue");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("stays");
        // Hall A has sessions on 2026-05-04 and 2026-05-05, so it stays after the change.
        QTest::newRow("sessions on both dates") << QStringLiteral("Hall A") << QStringLiteral("2026-05-05") << true;
        // Hall B has sessions only on 2026-05-04, so moving to 2026-05-05 drops it.
        QTest::newRow("none on the new date") << QStringLiteral("Hall B") << QStringLiteral("2026-05-05") << false;
        // An empty venue skips chooseVenue, so nothing can stay.
        QTest::newRow("no venue chosen") << QString() << QStringLiteral("2026-05-05") << false;
    }
    void aVenueStaysOnlyWhereItHasSessions()
    {
        QFETCH(QString, venue);
        QFETCH(QString, date);
        QFETCH(bool, stays);
        AppRegistry registry;
        const auto repo = std::make_shared<HeldSessionRepo>();
        // Three sessions: Hall A and Hall B on 2026-05-04, and only Hall A on 2026-05-05.
        repo->all = {sessionAt(QStringLiteral("2026-05-04"), QStringLiteral("Hall A")), sessionAt(QStringLiteral("2026-05-04"), QStringLiteral("Hall B")),
                     sessionAt(QStringLiteral("2026-05-05"), QStringLiteral("Hall A"))};
        locate<Stavo>()->id = QStringLiteral("stavo");
        locate<Stavo>()->eventShortCode = QStringLiteral("DEMO");
        const auto programme = SessionRoom::programme(repo);
        runTask(programme->load());
        // The first date is always 2026-05-04, where both halls appear in venues(), so either
        // venue can be chosen before the date changes.
        programme->chooseDate(*dateOf(programme->dates(), QStringLiteral("2026-05-04")));
        if (!venue.isEmpty())
            programme->chooseVenue(venueNamed(programme->venues(), venue));
        programme->chooseDate(*dateOf(programme->dates(), date));
        // chosenVenueOnDate is read straight after chooseDate, without calling filter().
        QCOMPARE(programme->chosenVenueOnDate(), stays);
    }

    void aSessionBringsItsDateAndVenue()
    {
        AppRegistry registry;
        const auto repo = std::make_shared<HeldSessionRepo>();
        auto session = sessionAt(QStringLiteral("2026-05-04"), QStringLiteral("Hall A"));
        // An empty topic is added so that chooseTopic below has one to take.
        session.populateTopics << std::make_shared<PopulateTopic>();
        repo->all = {session};
        locate<Stavo>()->id = QStringLiteral("stavo");
        locate<Stavo>()->eventShortCode = QStringLiteral("DEMO");
        const auto programme = SessionRoom::programme(repo);
        runTask(programme->load());
        // Choosing a session also selects its date and its venue.
        programme->chooseSession(programme->sessions().first());
        QCOMPARE(programme->selectedDate()->date, std::optional(QStringLiteral("2026-05-04")));
        QCOMPARE(programme->selectedVenue()->venue, std::optional(QStringLiteral("Hall A")));
        programme->chooseTopic(programme->selectedSession()->populateTopics.first());
        // The session goes with its topic.
        programme->clearSession();
        QVERIFY(!programme->selectedSession());
        QVERIFY(!programme->selectedTopic());
        QVERIFY(programme->selectedDate());
    }

    // A quiet reload (a hall's every fifteen minutes): new times and new sessions appear, the
    // choices stay, taken from the new programme; a chosen session that is gone is cleared.
    void aReloadKeepsTheChoices()
    {
        AppRegistry registry;
        const auto repo = std::make_shared<HeldSessionRepo>();
        auto first = sessionAt(QStringLiteral("2026-05-04"), QStringLiteral("Hall A"));
        first.id = QStringLiteral("s1");
        auto topic = std::make_shared<PopulateTopic>();
        topic->id = QStringLiteral("t1");
        first.populateTopics << topic;
        auto other = sessionAt(QStringLiteral("2026-05-05"), QStringLiteral("Hall B"));
        other.id = QStringLiteral("s2");
        repo->all = {first, other};
        locate<Stavo>()->id = QStringLiteral("stavo");
        locate<Stavo>()->eventShortCode = QStringLiteral("DEMO");
        const auto programme = SessionRoom::programme(repo);
        runTask(programme->load());
        programme->chooseDate(*dateOf(programme->dates(), QStringLiteral("2026-05-04")));
        programme->chooseVenue(venueNamed(programme->venues(), QStringLiteral("Hall A")));
        programme->filter();
        programme->chooseSession(programme->filteredSessions().first());
        programme->chooseTopic(programme->selectedSession()->populateTopics.first());

        // The organisers move the session and add one in the same hall.
        auto moved = first;
        moved.period.startTime = QStringLiteral("11:00");
        moved.populateTopics = {std::make_shared<PopulateTopic>(*topic)};
        // s3 shares date and hall with s1, so after the reload the chosen date and hall filter to
        // two sessions.
        auto added = sessionAt(QStringLiteral("2026-05-04"), QStringLiteral("Hall A"));
        added.id = QStringLiteral("s3");
        repo->all = {moved, other, added};
        runTask(programme->reloadKeepingChoices());
        QCOMPARE(programme->selectedDate()->date, std::optional(QStringLiteral("2026-05-04")));
        QCOMPARE(programme->selectedVenue()->venue, std::optional(QStringLiteral("Hall A")));
        QCOMPARE(programme->filteredSessions().size(), 2);
        QCOMPARE(programme->selectedSession()->period.startTime, std::optional(QStringLiteral("11:00")));
        QCOMPARE(programme->selectedTopic()->id, std::optional(QStringLiteral("t1")));
        QCOMPARE(programme->selectedTopic(), programme->selectedSession()->populateTopics.first());

        // With s1 gone, the chosen session and its topic are cleared, while date and hall stay and
        // show only s3.
        repo->all = {other, added};
        runTask(programme->reloadKeepingChoices());
        QVERIFY(!programme->selectedSession());
        QVERIFY(!programme->selectedTopic());
        QCOMPARE(programme->filteredSessions().size(), 1);
    }

    // The choices a reload keeps are those made when its answer arrives, also during its fetch.
    void aReloadKeepsTheChoicesMadeDuringItsFetch_data()
    {
        // Each row gives a session chosen before the reload and one chosen while the fetch is
        // held; an empty string means no session is chosen then.
        QTest::addColumn<QString>("before"); // the session chosen before the reload, or none
        QTest::addColumn<QString>("during"); // the session chosen during its fetch, or none: cleared
        QTest::newRow("chosen during the fetch") << QString() << QStringLiteral("s1");
        QTest::newRow("another chosen during the fetch") << QStringLiteral("s1") << QStringLiteral("s2");
        QTest::newRow("cleared during the fetch") << QStringLiteral("s1") << QString();
    }
    void aReloadKeepsTheChoicesMadeDuringItsFetch()
    {
        QFETCH(QString, before);
        QFETCH(QString, during);
        AppRegistry registry;
        const auto repo = std::make_shared<HeldSessionRepo>();
        const auto programme = heldProgramme(repo);
        if (!before.isEmpty())
            programme->chooseSession(sessionWithId(programme->sessions(), before));
        // The organisers move a session meanwhile: the answer is a new programme.
        repo->all.first().period.startTime = QStringLiteral("11:00");
        // holdAll keeps the repo's answer back until it is completed, so the choices below are
        // made while the reload's fetch is still waiting.
        repo->holdAll = std::make_shared<Completion<bool>>();
        // The reload task is taken before the choices change and run to its end only after the
        // answer is released.
        auto reload = programme->reloadKeepingChoices();
        if (during.isEmpty())
            programme->clearSession();
        else
            programme->chooseSession(sessionWithId(programme->sessions(), during));
        // Completing with true lets the held fetch return the moved programme.
        repo->holdAll->complete(true);
        runTask(std::move(reload));
        // Whatever was chosen during the fetch wins over the earlier choice; an empty `during`
        // expects no session at all.
        QCOMPARE(programme->selectedSession() ? programme->selectedSession()->id.value_or(QString()) : QString(), during);
        // The kept session must equal, as JSON, the one in the reloaded programme, so for "s1" it
        // carries the new start time of 11:00.
        if (!during.isEmpty())
            QCOMPARE(programme->selectedSession()->toJson(), sessionWithId(programme->sessions(), during).toJson());
    }

    // A reload that fails once a programme is shown keeps it, with the topic updates received since
    // its fetch, rather than the stored copy; before any programme, the stored copy is taken.
    void aFailedReloadKeepsTheProgrammeShown()
    {
        AppRegistry registry;
        const auto repo = std::make_shared<HeldSessionRepo>();
        const auto programme = heldProgramme(repo);
        // The topic object is the one the shown programme holds, so changing its note in place
        // stands for a live topic update.
        const auto topic = sessionWithId(programme->sessions(), QStringLiteral("s1")).populateTopics.first();
        topic->note = QStringLiteral("live");
        // markChanged records the in-place change; the failed reload below must keep the shown
        // programme with it.
        programme->markChanged();
        // allFails makes the repo's fetch throw; the text comes back with the "Exception: "
        // prefix.
        repo->allFails = QStringLiteral("event API not reached");
        QCOMPARE(failureOf(programme->reloadKeepingChoices()), QStringLiteral("Exception: event API not reached"));
        // A failed reload over a programme already shown does not switch to the stored copy, so
        // offlineSince stays empty.
        QVERIFY(!programme->offlineSince());
        QCOMPARE(sessionWithId(programme->sessions(), QStringLiteral("s1")).populateTopics.first()->note, std::optional(QStringLiteral("live")));
        QCOMPARE(programme->sessions().size(), 3);

        // A new programme that has never loaded reloads from the stored copy that heldProgramme's
        // load left behind, so it succeeds and is offline.
        const auto starting = SessionRoom::programme(repo);
        QCOMPARE(failureOf(starting->reloadKeepingChoices()), QString());
        QVERIFY(starting->offlineSince());
        QCOMPARE(starting->sessions().size(), 3);
    }

    // A reload whose answer equals the sessions shown leaves them (and the revision the screens
    // build from) as they are.
    void aReloadOfTheSameProgrammeChangesNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("changed");
        // In each row but "the same", the change is made to the repo's sessions after loading, so
        // the shown sessions differ from the next answer.
        QTest::newRow("the same") << QString() << false;
        QTest::newRow("a session moved") << QStringLiteral("moved") << true;
        QTest::newRow("a note changed") << QStringLiteral("note") << true;
        QTest::newRow("a session added") << QStringLiteral("added") << true;
    }
    void aReloadOfTheSameProgrammeChangesNothing()
    {
        QFETCH(QString, change);
        QFETCH(bool, changed);
        AppRegistry registry;
        const auto repo = std::make_shared<HeldSessionRepo>();
        const auto programme = heldProgramme(repo);
        programme->chooseSession(sessionWithId(programme->sessions(), QStringLiteral("s1")));
        programme->chooseTopic(programme->selectedSession()->populateTopics.first());
        // The revision and the topic object are kept to see whether the reload replaced anything.
        const auto revision = programme->revision();
        const auto topic = programme->selectedTopic();
        // The answers are copies of their own: changing the event API's sessions changes none shown.
        if (change == QStringLiteral("moved"))
            repo->all.first().period.startTime = QStringLiteral("11:00");
        else if (change == QStringLiteral("note"))
            repo->all.first().populateTopics.first()->note = QStringLiteral("new");
        else if (change == QStringLiteral("added"))
            repo->all << sessionAt(QStringLiteral("2026-05-06"), QStringLiteral("Hall C"));
        runTask(programme->reloadKeepingChoices());
        // The revision moves only when the reloaded sessions differ from those shown.
        QCOMPARE(programme->revision() != revision, changed);
        // When the answer is the same, the selected topic stays the very same object; any change
        // replaces it with the one from the new programme, which still has the id "t1".
        QCOMPARE(programme->selectedTopic() != topic, changed);
        QCOMPARE(programme->selectedTopic()->id, std::optional(QStringLiteral("t1")));
    }
};

// QTEST_MAIN supplies main, which runs every private slot in order, calling cleanup after each
// one.
QTEST_MAIN(TestSessionProgramme)
#include "tst_session_programme.moc"

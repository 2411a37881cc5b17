// The speaker page's model against the development servers: finding speakers, the topics of one,
// consent, notes and deletions saved and announced to a second client in the venue's room, the
// failures that leave the shown topic as it was saved, and the accepted file types.

#include "core/utilities/topic_write_helper.h"
#include "support/speaker_room.h"
#include "ui/speaker_page/speaker_page_view_mdl.h"

using namespace std::chrono_literals;

namespace {

// Each server round trip gets up to 15 seconds.
constexpr int waitMs = 15000;

// Gives an empty text when there is no message or the message has no text.
QString messageText(const SpeakerPageViewMdl &model)
{
    return model.message && model.message->text ? *model.message->text : QString();
}

// Points into model.topics, so the pointer is only good until that list changes. The tests look it
// up again after each change.
const Topic *findTopic(const SpeakerPageViewMdl &model, const QString &id)
{
    for (const auto &topic : model.topics)
        if (topic.id == id)
            return &topic;
    return nullptr;
}

// The demo speaker's first topic in the programme with two files, written back with both files
// active, no note and neither consent answer: the same start for every change.
Topic freshTopicWithTwoFiles(SpeakerRoom &room)
{
    // The `!found.id` test keeps the first schedule topic with at least two files instead of the
    // last.
    Topic found;
    for (const auto &topic : room.topicsOf(QStringLiteral("reg-speaker")))
        if (topic._isSchedule() && topic.files.size() >= 2 && !found.id)
            found = topic;
    // With no such topic the empty Topic has no id, which the callers check.
    if (!found.id)
        return {};
    // Clears the answers and note and reactivates the files, so each run starts from the same
    // server state whatever earlier runs left.
    found.allowRecord.reset();
    found.consent.reset();
    found.note.reset();
    for (auto &file : found.files)
        file.active = true;
    // Written straight through the API, not through the page, so the page under test sees this
    // state only when it loads.
    TopicWriteHelper writer(locate<Stavo>(), locate<NetworkClient>(), locate<AppConfigService>());
    const auto written = runTask(writer.updateTopicByApi(found), waitMs);
    // Only a 200 answer counts; any other answer or none gives an empty Topic.
    return written && written->statusCode == 200 ? found : Topic();
}

const auto overlappingNote = QStringLiteral("Two microphones, please");

// Starts the change named `change` of `topic` on the page.
QCoro::Task<> startChange(SpeakerPageViewMdl &page, const Topic &topic, const QString &change)
{
    // Returns the page's task without awaiting it, so callers choose when it runs.
    if (change == QStringLiteral("record"))
        return page.updateConsent(topic, true, std::nullopt);
    if (change == QStringLiteral("agree"))
        return page.updateConsent(topic, std::nullopt, true);
    if (change == QStringLiteral("note"))
        return page.updateNote(topic, overlappingNote);
    // "delete first" deletes file 0. Any other name reaching this line deletes file 1.
    return page.deleteFile(topic, topic.files.at(change == QStringLiteral("delete first") ? 0 : 1));
}

// Whether `topic` shows the change named `change` made to `before`.
bool shows(const Topic &topic, const Topic &before, const QString &change)
{
    if (change == QStringLiteral("record"))
        return topic.allowRecord == true;
    if (change == QStringLiteral("agree"))
        return topic.consent == true;
    if (change == QStringLiteral("note"))
        return topic.note == overlappingNote;
    // The deleted file is named by its path in `before`. The change shows only if a file with that
    // path is still listed and inactive; a missing file counts as not shown.
    const auto &gone = before.files.at(change == QStringLiteral("delete first") ? 0 : 1);
    for (const auto &file : topic.files)
        if (file.fullpath == gone.fullpath)
            return !file.isActive();
    return false;
}

} // namespace

class TestSpeakerPage : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;
    // One access token from the servers, used for every room.
    QString _token;

    // The page's model for a signed-in `user` (none: no registration loaded).
    std::shared_ptr<SpeakerPageViewMdl> pageFor(const std::optional<EventRegistration> &user)
    {
        *locate<EventRegistration>() = user.value_or(EventRegistration());
        return locate<SpeakerPageViewMdl>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
        _token = _servers->accessToken();
        QVERIFY(!_token.isEmpty());
    }
    void cleanupTestCase() { _servers.reset(); }

    // A speaker who is not an administrator gets their own registration and topics at start,
    // sorted by date text (the topic without a date first) and start time.
    void speakerGetsOwnTopics()
    {
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026"), _token);
        auto page = pageFor(demoUser("speaker", "1002", false, 1));
        QVERIFY(!page->userIsAdmin());
        runTask(page->init(), waitMs);
        QCOMPARE(page->numOfSpeaker(), 1);
        QCOMPARE(page->currentSpeaker->id, std::optional<QString>(QStringLiteral("reg-speaker")));
        QCOMPARE(page->topics.size(), 4);
        // The topic without a date sorts first.
        QCOMPARE(page->topics.first().date, std::nullopt);
        // Starting at 2 compares each pair from index 1 on, leaving out the undated first topic.
        // The key is date text followed by start time, compared as strings.
        for (int i = 2; i < page->topics.size(); ++i)
            QVERIFY(page->topics[i - 1].date.value_or(QString()) + page->topics[i - 1].startTime.value_or(QString())
                    <= page->topics[i].date.value_or(QString()) + page->topics[i].startTime.value_or(QString()));
        // A successful start leaves no message.
        QVERIFY(page->message == nullptr);
    }

    void noUserIsNoAdministrator()
    {
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026"), _token);
        auto page = pageFor(std::nullopt);
        QVERIFY(!page->userIsAdmin());
        QVERIFY(!page->isPaid());
        runTask(page->init(), waitMs);
        QCOMPARE(page->numOfSpeaker(), 0);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("minimumFound");
        QTest::addColumn<QString>("message");
        QTest::newRow("by code") << "2004" << true << 1 << "";
        QTest::newRow("code as a number form") << "1002" << true << 1 << "";
        // A name search for "lee" must find at least two speakers.
        QTest::newRow("by name") << "lee" << true << 2 << "";
        QTest::newRow("two characters") << "le" << true << 0 << "Please type more than three characters!!";
        QTest::newRow("unknown name") << "zzzz" << true << 0 << "Speaker \"zzzz\" not exist.";
        QTest::newRow("offline") << "lee" << false << 0 << "Network fail";
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(bool, online);
        QFETCH(int, minimumFound);
        QFETCH(QString, message);
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026"), _token);
        // Turns the fake host's connectivity off for the offline row, which must report "Network
        // fail".
        room.registry.host.connectivity->connected = online;
        auto page = pageFor(demoUser("admin", "1001", true, 1));
        runTask(page->searchSpeaker(text), waitMs);
        QVERIFY(page->numOfSpeaker() >= minimumFound);
        QCOMPARE(messageText(*page), message);
        QVERIFY(!page->isSearching);
        // Results come sorted by speaker name.
        for (int i = 1; i < page->numOfSpeaker(); ++i)
            QVERIFY(page->getSpeaker(i - 1).speakerName() <= page->getSpeaker(i).speakerName());
        // toInt() is positive only for the code rows, e.g. "2004" gives 2004. The first result
        // must then carry exactly that code, while name rows give 0 and skip the check.
        if (text.toInt() > 0)
            QCOMPARE(page->getSpeaker(0).eventRegistrationCode, std::optional<QString>(text));

        // The speaker's topics once chosen.
        if (minimumFound > 0) {
            page->chooseSpeaker(page->getSpeaker(0));
            // Choosing a speaker loads the topics in the background, so this is polled.
            QTRY_VERIFY_WITH_TIMEOUT(!page->topics.isEmpty(), waitMs);
        }
    }

    // Digits with an optional sign search by registration code; anything else, even what reads as
    // a number in some notation, searches by name.
    void registrationCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isCode");
        QTest::newRow("digits") << "1002" << true;
        QTest::newRow("leading zeros") << "0042" << true;
        QTest::newRow("minus") << "-12" << true;
        QTest::newRow("plus") << "+7" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("sign alone") << "-" << false;
        QTest::newRow("two signs") << "+-1" << false;
        QTest::newRow("not a number") << "Nan" << false;
        QTest::newRow("not a number, lower case") << "nan" << false;
        QTest::newRow("infinity short") << "inf" << false;
        QTest::newRow("infinity") << "Infinity" << false;
        QTest::newRow("signed infinity") << "-inf" << false;
        QTest::newRow("exponent") << "1e3" << false;
        QTest::newRow("fraction") << "10.5" << false;
        QTest::newRow("hexadecimal") << "0x1A" << false;
        // Surrounding spaces make it a name search, so the text is not trimmed first.
        QTest::newRow("spaces around") << " 1002 " << false;
        QTest::newRow("digits and letters") << "1002a" << false;
        // Digits of other scripts and full-width digits do not count, as the row names say.
        QTest::newRow("other script's digits") << QStringLiteral("\u0661\u0662\u0663") << false;
        QTest::newRow("full-width digits") << QStringLiteral("\uFF11\uFF12") << false;
    }

    void registrationCodes()
    {
        QFETCH(QString, text);
        QFETCH(bool, isCode);
        // A static check needing no server.
        QCOMPARE(SpeakerPageViewMdl::isRegistrationCode(text), isCode);
    }

    // Consent, note and deletion: written, then told to the hall of the venue; the shown topic
    // follows.
    void changesAreSavedAndAnnounced()
    {
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026M"), _token);
        auto page = pageFor(demoUser("speaker", "1002", false, 1));
        runTask(page->init(), waitMs);
        Topic unanswered;
        // Keeps the last schedule topic whose recording answer is still open.
        for (const auto &topic : page->topics)
            if (topic._isSchedule() && !topic.allowRecord)
                unanswered = topic;
        QVERIFY(unanswered.id);
        // With neither answer given the topic is not ready for upload either way.
        QCOMPARE(page->isTopicReadyForUpload(unanswered), std::nullopt);
        // Joins the venue's hall, so the updates told to it arrive in room.hallUpdates.
        QVERIFY(room.joinHall(*_servers, *unanswered.venue));

        runTask(page->updateConsent(unanswered, true, std::nullopt), waitMs);
        // Starts from the topic as the page holds it after the first change, so it already carries
        // allowRecord true.
        runTask(page->updateConsent(*findTopic(*page, *unanswered.id), std::nullopt, false), waitMs);
        QCOMPARE(findTopic(*page, *unanswered.id)->allowRecord, std::optional<bool>(true));
        QCOMPARE(findTopic(*page, *unanswered.id)->consent, std::optional<bool>(false));
        // Both questions answered makes the topic ready, even with the terms declined.
        QCOMPARE(page->isTopicReadyForUpload(*findTopic(*page, *unanswered.id)), std::optional<bool>(true));
        QCOMPARE(room.topic(*unanswered.id).consent, std::optional<bool>(false));
        // One hall update for each of the two consent changes.
        QTRY_COMPARE_WITH_TIMEOUT(room.hallUpdates.size(), 2, waitMs);

        runTask(page->updateNote(*findTopic(*page, *unanswered.id), QStringLiteral("Laser pointer, please")), waitMs);
        QCOMPARE(messageText(*page), QStringLiteral("Update Note Content Success!"));
        QCOMPARE(findTopic(*page, *unanswered.id)->note, std::optional<QString>(QStringLiteral("Laser pointer, please")));
        QCOMPARE(room.topic(*unanswered.id).note, std::optional<QString>(QStringLiteral("Laser pointer, please")));
        QTRY_COMPARE_WITH_TIMEOUT(room.hallUpdates.size(), 3, waitMs);
        QCOMPARE(room.hallUpdates.last()["payload"][0]["note"], "Laser pointer, please");
        // Updates from this page name "speakerReadyRoom" as their source.
        QCOMPARE(room.hallUpdates.last()["sources"], Json::array({"speakerReadyRoom"}));

        // A deletion: a topic with an active file.
        Topic withFile;
        // Keeps the last schedule topic that has an active file.
        for (const auto &topic : page->topics)
            for (const auto &file : topic.files)
                if (file.isActive() && topic._isSchedule())
                    withFile = topic;
        QVERIFY(withFile.id);
        // Cleared, so only the deletion's update is counted.
        room.hallUpdates.clear();
        if (withFile.venue != unanswered.venue)
            QVERIFY(room.joinHall(*_servers, *withFile.venue));
        // Deletes the last active file of that topic.
        SessionFile gone;
        for (const auto &file : withFile.files)
            if (file.isActive())
                gone = file;
        runTask(page->deleteFile(withFile, gone), waitMs);
        QCOMPARE(messageText(*page), QStringLiteral("Delete File Success!"));
        // A deleted file stays listed and is only marked inactive, both on the page and on the
        // server.
        for (const auto &file : findTopic(*page, *withFile.id)->files)
            if (file.fullpath == gone.fullpath)
                QVERIFY(!file.isActive());
        for (const auto &file : room.topic(*withFile.id).files)
            if (file.fullpath == gone.fullpath)
                QVERIFY(!file.isActive());
        QTRY_COMPARE_WITH_TIMEOUT(room.hallUpdates.size(), 1, waitMs);
        QCOMPARE(room.hallUpdates.first()["payload"][0]["delete"], true);
    }

    // A refused write: an error, nothing announced, the shown topic as it was saved.
    void refusedWritesChangeNothing()
    {
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026"), _token);
        auto page = pageFor(demoUser("speaker", "1002", false, 1));
        runTask(page->init(), waitMs);
        Topic withFile;
        for (const auto &topic : page->topics)
            if (topic._isSchedule() && !topic.files.isEmpty())
                withFile = topic;
        QVERIFY(withFile.id);
        QVERIFY(room.joinHall(*_servers, *withFile.venue));
        // The path is relative to the API's root.
        const auto path = QStringLiteral("/topics/") + *withFile.id; // under the API's root
        // The servers answer 500 "Store offline" for this topic's path.
        _servers->admin("fail", {{"path", path.toStdString()}, {"status", 500}, {"message", "Store offline"}});
        // A snapshot of the topic as saved, for comparing after the failures.
        const auto before = withFile.toJson();

        runTask(page->updateNote(withFile, QStringLiteral("never saved")), waitMs);
        QVERIFY2(messageText(*page).startsWith(QStringLiteral("Update Note Failure")), qPrintable(messageText(*page)));
        QCOMPARE(page->message->status, MessageStatus::error);
        // A refused consent change is also sent; only its outcome on the topic is checked below.
        runTask(page->updateConsent(withFile, std::nullopt, false), waitMs);
        SessionFile active;
        for (const auto &file : withFile.files)
            if (file.isActive())
                active = file;
        runTask(page->deleteFile(withFile, active), waitMs);
        QVERIFY(messageText(*page).startsWith(QStringLiteral("Delete File Failure")));
        // None of the refused writes changed the page's topic.
        QCOMPARE(findTopic(*page, *withFile.id)->toJson(), before);
        // Set again with status 0 before room.topic below reads the same path.
        _servers->admin("fail", {{"path", path.toStdString()}, {"status", 0}});
        QCOMPARE(room.topic(*withFile.id).toJson(), before);
        // Gives any late hall update 300 ms to arrive before the hall is checked for none.
        QTest::qWait(300);
        QVERIFY(room.hallUpdates.isEmpty());
    }

    void overlappingChangesAllSurvive_data()
    {
        QTest::addColumn<QString>("order"); // the changes, in the order they are started
        QTest::newRow("yes then agree") << "record,agree";
        QTest::newRow("two deletions") << "delete first,delete second";
        QTest::newRow("note then deletion") << "note,delete first";
        QTest::newRow("deletion, note, yes") << "delete second,note,record";
    }

    // Changes of one topic started back to back from the same card, before the first is answered:
    // every one of them is on the server, on the page and, for notes and files, with the hall.
    void overlappingChangesAllSurvive()
    {
        QFETCH(QString, order);
        // "delete first,note" becomes ["delete first", "note"].
        const auto changes = order.split(QLatin1Char(','));
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026"), _token);
        // The topic is reset before the page loads, so the page starts from the reset state.
        const auto card = freshTopicWithTwoFiles(room);
        QVERIFY(card.id);
        QVERIFY(room.joinHall(*_servers, *card.venue));
        auto page = pageFor(demoUser("speaker", "1002", false, 1));
        runTask(page->init(), waitMs);
        QVERIFY(findTopic(*page, *card.id));

        // Every change is started before any is run to its end; then each is awaited in the order
        // started.
        std::vector<QCoro::Task<>> started;
        for (const auto &change : changes)
            started.push_back(startChange(*page, card, change));
        for (auto &task : started)
            runTask(std::move(task), waitMs);

        // The server's copy must show every change.
        const auto stored = room.topic(*card.id);
        for (const auto &change : changes) {
            QVERIFY2(shows(stored, card, change), qPrintable(QStringLiteral("lost on the server: ") + change));
            QVERIFY2(shows(*findTopic(*page, *card.id), card, change), qPrintable(QStringLiteral("lost on the page: ") + change));
        }
        QVERIFY(page->message == nullptr || page->message->status != MessageStatus::error);
        // The last word the hall had carries the note and the files as written.
        QTRY_COMPARE_WITH_TIMEOUT(room.hallUpdates.size(), changes.size(), waitMs);
        // Builds a Topic from the last update, holding only note and files. It is then checked for
        // the note and deletion changes; consent changes are not looked for there.
        const auto &payload = room.hallUpdates.last()["payload"][0];
        Topic told;
        told.note = jsonFields::text(payload, "note");
        told.files = SessionFile::readAll(payload["files"]);
        for (const auto &change : changes)
            if (change == QStringLiteral("note") || change.startsWith(QStringLiteral("delete")))
                QVERIFY2(shows(told, card, change), qPrintable(QStringLiteral("lost for the hall: ") + change));
    }

    // An upload chosen while a deletion is on its way starts from the topic without that file.
    void uploadWaitsForTheChangeBeforeIt()
    {
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026"), _token);
        const auto card = freshTopicWithTwoFiles(room);
        QVERIFY(card.id);
        auto page = pageFor(demoUser("speaker", "1002", false, 1));
        runTask(page->init(), waitMs);
        std::optional<Topic> handedOver;
        // The file picker and upload dialog are replaced. The picker returns a fixed path, and the
        // dialog only records the topic it was given.
        page->context.pickFile = [] { return std::optional<QString>(QStringLiteral("/tmp/talk.pdf")); };
        page->context.openUploadDialog = [&handedOver](Topic topic, QString, auto, auto) { handedOver = topic; };

        // The deletion is started but not awaited before the upload runs. The topic handed to the
        // dialog must already lack the file.
        auto deletion = startChange(*page, card, QStringLiteral("delete first"));
        runTask(page->uploadDocument(card), waitMs);
        runTask(std::move(deletion), waitMs);
        QVERIFY(handedOver);
        QVERIFY(shows(*handedOver, card, QStringLiteral("delete first")));
        QVERIFY(shows(room.topic(*card.id), card, QStringLiteral("delete first")));
    }

    void acceptedTypes_data()
    {
        QTest::addColumn<QString>("eventId");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("accepted");
        // Every file case runs for both events, with the event in the row name.
        for (const auto *event : {"DEMO2026", "DEMO2026-TYPES"}) {
            QTest::addRow("%s pdf", event) << QString::fromLatin1(event) << "talk.pdf" << true;
            QTest::addRow("%s upper-case PPTX", event) << QString::fromLatin1(event) << "TALK.PPTX" << true;
            QTest::addRow("%s mp4", event) << QString::fromLatin1(event) << "clip.mp4" << true;
            QTest::addRow("%s exe", event) << QString::fromLatin1(event) << "setup.exe" << false;
            QTest::addRow("%s unknown", event) << QString::fromLatin1(event) << "notes.qqq" << false;
            QTest::addRow("%s no extension", event) << QString::fromLatin1(event) << "README" << false;
        }
    }

    // Media types (as the page checks) or extensions (as event data holds) in "allowFileTypes".
    void acceptedTypes()
    {
        QFETCH(QString, eventId);
        QFETCH(QString, fileName);
        QFETCH(bool, accepted);
        SpeakerRoom room(*_servers, eventId, _token);
        auto page = pageFor(demoUser("admin", "1001", true, 1));
        std::optional<QString> opened;
        // The picker returns the row's file under /tmp.
        page->context.pickFile = [fileName] { return std::optional<QString>(QStringLiteral("/tmp/") + fileName); };
        page->context.openUploadDialog = [&opened](Topic, QString path, auto, auto) { opened = path; };
        Topic topic;
        // A bare topic with an id is enough, because acceptance is decided before the dialog
        // opens.
        topic.id = QStringLiteral("t");
        runTask(page->uploadDocument(topic));
        QCOMPARE(opened.has_value(), accepted);
        if (!accepted) {
            // A refusal starts with the acceptance text, including its newline, and never with an
            // exception text.
            QVERIFY(messageText(*page).startsWith(QStringLiteral("Upload file only accept \n")));
            QVERIFY(!messageText(*page).startsWith(QStringLiteral("Exception")));
        }
        // The upload flag is cleared whether or not the file was accepted.
        QVERIFY(!page->uploadInProgress);
    }

    void cancelledPickAndNoStorage()
    {
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026-NOSTORE"), _token);
        auto page = pageFor(demoUser("admin", "1001", true, 1));
        bool opened = false;
        page->context.openUploadDialog = [&opened](Topic, QString, auto, auto) { opened = true; };
        // With the picker not replaced, the upload ends with the message "cancelled".
        runTask(page->uploadDocument(Topic()));
        QCOMPARE(messageText(*page), QStringLiteral("cancelled"));
        // A picked file for an event without storage ends in an error and never opens the dialog.
        page->context.pickFile = [] { return std::optional<QString>(QStringLiteral("/tmp/talk.pdf")); };
        runTask(page->uploadDocument(Topic()));
        QVERIFY(!opened);
        QCOMPARE(page->message->status, MessageStatus::error);
    }

    void uploadPermission_data()
    {
        // Two characters: the first is allowRecord and the second consent. "y" means yes, "n" no
        // and "-" unanswered.
        QTest::addColumn<QByteArray>("consent"); // allowRecord/consent: y, n, - (unanswered)
        QTest::addColumn<bool>("checkPaid");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("paid");
        QTest::addColumn<int>("expected"); // -1 none, 0 false, 1 true
        QTest::newRow("recording unanswered") << QByteArray("-y") << true << true << 1 << -1;
        QTest::newRow("recording refused") << QByteArray("ny") << false << true << 1 << -1;
        QTest::newRow("terms unanswered") << QByteArray("y-") << false << true << 1 << -1;
        QTest::newRow("terms declined still uploads") << QByteArray("yn") << false << false << 0 << 1;
        QTest::newRow("unpaid speaker") << QByteArray("yy") << true << false << 0 << 0;
        QTest::newRow("unpaid administrator") << QByteArray("yy") << true << true << 0 << 1;
        QTest::newRow("paid speaker") << QByteArray("yy") << true << false << 1 << 1;
    }

    void uploadPermission()
    {
        QFETCH(QByteArray, consent);
        QFETCH(bool, checkPaid);
        QFETCH(bool, admin);
        QFETCH(int, paid);
        QFETCH(int, expected);
        // Rows that skip the payment check use the DEMO2026-NOPAY event.
        SpeakerRoom room(*_servers, checkPaid ? QStringLiteral("DEMO2026") : QStringLiteral("DEMO2026-NOPAY"), _token);
        auto page = pageFor(demoUser(admin ? "admin" : "speaker", "1", admin, paid));
        // '-' gives no answer, 'y' true and any other character false.
        const auto answer = [](char c) { return c == '-' ? std::nullopt : std::optional<bool>(c == 'y'); };
        Topic topic;
        topic.allowRecord = answer(consent[0]);
        topic.consent = answer(consent[1]);
        const auto ready = page->isTopicReadyForUpload(topic);
        // Maps the result to the expected code: nullopt gives -1, false 0 and true 1.
        QCOMPARE(ready ? int(*ready) : -1, expected);
    }
};

// Runs the private slots in their declared order. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestSpeakerPage)
#include "tst_speaker_page.moc"

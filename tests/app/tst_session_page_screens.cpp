// The session room's screens, offscreen, against the development servers: date grid, venue grid,
// session list, session detail with the topic panel, the sidebar's cards and the message box.
// STAVO_SCREENSHOT_DIR keeps a picture of each.

#include "core/models/session.h"
#include "core/models/session_times.h"
#include "core/utilities/programme_store.h"
#include "nv_docstore_client/docstore_client.h"
#include "nv_event_bus/event_bus.h"
#include "nv_network_client/network_api_service.h"
#include "core/utilities/download_file_helper.h"
#include "dev_servers_test.h"
#include "i18n/i18n.h"
#include "session_room_fixture.h"
#include "support/screenshot.h"
#include "ui/message_box/message_box.h"
#include "ui/session_page/session_page.h"
#include "ui/session_page/session_page_factory.h"
#include "ui/session_page/session_page_loading.h"
#include "ui/session_page/session_page_session_detail.h"
#include "ui/session_page/session_page_session_detail_body.h"
#include "ui/session_page/session_page_session_list.h"
#include "ui/session_page/session_page_sidebar_factory.h"
#include "ui/session_page/session_page_tile.h"
#include "ui/session_page/session_page_topic_detail.h"
#include "ui/session_page/upload_progress_circle.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

constexpr int waitMs = 15000;

// Gathers the text of every QLabel anywhere below the widget, since findChildren searches
// recursively by default, so a heading can be checked without knowing which child holds it.
QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const auto *label : widget->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// Finds a descendant by object name, searching recursively. It returns nullptr when none exists,
// which is why the timed waits below check the result before reading its text.
template<typename T = QWidget>
T *named(const QWidget *root, const QString &name)
{
    return root->findChild<T *>(name);
}

// Clicks the left button, with no modifiers, at the centre of the widget's own rectangle. A null
// widget cannot be clicked, so each caller first waits for the widget to exist.
void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Returns the first tile whose text equals the given text, or nullptr when none does.
// QTRY_VERIFY(tileNamed(...)) therefore serves as a wait until the grid shows that tile.
SessionPageTile *tileNamed(const SessionPage &page, const QString &text)
{
    for (auto *tile : page.findChildren<SessionPageTile *>())
        if (tile->text() == text)
            return tile;
    return nullptr;
}

} // namespace

// Each private slot is a Qt Test case run against the development servers reached through
// _servers. cleanup runs after every case and undoes the shared settings a case may change.
class TestSessionPageScreens : public DevServersTest {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // Status 0 is what the cases themselves send to lift a failure they injected on /sessions.
        // Sending it here keeps offlineNote from leaving later cases offline when it stops at an
        // assertion.
        _servers->admin("fail", {{"path", "/sessions"}, {"status", 0}});
        // English again after a case in another language, even one that failed.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        // The locale is picked and then loaded, the same two calls the language cases make, so
        // every later case again sees the English texts it compares against.
        GeneratedLocalizationsDelegate::pick(english);
        GeneratedLocalizationsDelegate::load(english);
    }

    // Each row computes its actual text in the data function, and texts() compares it. With
    // 5'250'000 bytes at 40, the size is shown as 5.25MB, so a megabyte here is 1,000,000 bytes.
    void texts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("5.25 MB at 40 %") << SessionPageTopicDetail::downloadingText(40, 5'250'000) << QStringLiteral("Downloading 40% of 5.25MB");
        QTest::newRow("duration") << SessionPageSessionDetailBody::minutesText(12) << QStringLiteral("12 mins");
        // No question duration yields the word Unknown instead of a number.
        QTest::newRow("no question duration") << SessionPageSessionDetailBody::minutesText(std::nullopt) << QStringLiteral("Unknown mins");
        QTest::newRow("countdown") << SessionPageLoading::countdownText(57) << QStringLiteral("57 seconds until timeout");
        // At zero seconds the countdown text gives way to the network error prompt.
        QTest::newRow("countdown ran out") << SessionPageLoading::countdownText(0) << QStringLiteral("Network Error! Please retry.");
        QTest::newRow("topic downloading") << SessionPageSessionDetailBody::downloadStateText(2, false, 0, 1) << QStringLiteral("Downloading");
        // The same counts with the third argument 1 instead of 0 give "Not Downloaded" instead of
        // "Downloading".
        QTest::newRow("topic failed") << SessionPageSessionDetailBody::downloadStateText(2, false, 1, 1) << QStringLiteral("Not Downloaded");
        // All-zero counts give an empty string, so no state text is shown at all.
        QTest::newRow("topic without files") << SessionPageSessionDetailBody::downloadStateText(0, false, 0, 0) << QString();
        Delegate first;
        first.title = QStringLiteral("Prof.");
        first.firstName = QStringLiteral("Ana");
        first.lastName = QStringLiteral("Lee");
        Delegate second;
        second.title = QStringLiteral("Dr.");
        second.firstName = QStringLiteral("Ben");
        second.lastName = QStringLiteral("Ito");
        // The expected text is built from displayNameWithTitle, so the row checks only the joining
        // with ", " in list order, not how each name is formatted.
        QTest::newRow("two chairs") << SessionPageSessionDetail::chairsText({first, second})
                                    << first.displayNameWithTitle() + QStringLiteral(", ") + second.displayNameWithTitle();
        // An empty list yields an empty string, with no stray separator.
        QTest::newRow("no chairs") << SessionPageSessionDetail::chairsText({}) << QString();
    }
    // Fetches the pair prepared by texts_data for the current row and requires them to be equal.
    void texts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void sessionListOrder()
    {
        // Builds a session with just a date, a start time and a code that repeats both, so the
        // sorted order can be read back from the codes.
        auto make = [](const char *date, const char *start) {
            Session session;
            session.date = SessionDate(QString::fromLatin1(date));
            session.period.startTime = QString::fromLatin1(start);
            session.code = QString::fromLatin1(date) + QLatin1Char(' ') + QString::fromLatin1(start);
            return session;
        };
        // The input is deliberately shuffled: a later time first, an unparsable date in the middle
        // and the earliest date last.
        const auto sorted = SessionPageSessionList::sortedByStart({make("2024-05-01", "14:00"), make("2024-05-01", "9:00"), make("garbage", "x"),
                                                                   make("2024-04-30", "18:30")});
        QStringList codes;
        for (const auto &session : sorted)
            codes << *session.code;
        // The unparsable session sorts first. "9:00" comes before "14:00" on the same date, so
        // times are compared as times, not as text, where "14:00" would come first.
        QCOMPARE(codes, (QStringList{QStringLiteral("garbage x"), QStringLiteral("2024-04-30 18:30"), QStringLiteral("2024-05-01 9:00"),
                                     QStringLiteral("2024-05-01 14:00")}));
    }

    void uploadCircle()
    {
        // 3 active topics with files out of 5 active topics: 60 %, "3/5".
        Session session;
        // Topics 0 to 4 are active, topic 5 is not, and only topics 0 to 2 get an active file. The
        // inactive sixth topic is left out of both counts.
        for (int i = 0; i < 6; ++i) {
            auto topic = std::make_shared<PopulateTopic>();
            topic->active = i < 5;
            if (i < 3) {
                SessionFile file;
                file.active = true;
                topic->files = {file};
            }
            session.populateTopics << topic;
        }
        UploadProgressCircle grid(session, QStringLiteral("/"));
        // The value is 3 / 5 = 0.6, and the second constructor argument is the separator placed
        // between the two counts in the label.
        QCOMPARE(grid.value(), 0.6);
        QCOMPARE(grid.label(), QStringLiteral("3/5"));
        QCOMPARE(UploadProgressCircle(session, QStringLiteral(" / ")).label(), QStringLiteral("3 / 5"));
        // An empty session gives 0.0 rather than dividing by zero.
        QCOMPARE(UploadProgressCircle(Session(), QStringLiteral("/")).value(), 0.0);
    }

    // Walks one page through dates, venues, the session list, downloads, session detail, the topic
    // panel, the message box and the resets. Each step waits for the model to stop loading and for
    // the main area's kind to change before checking anything.
    void theClickPathThroughTheScreens()
    {
        // Declared before the page, so it is destroyed after the page.
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        SessionPage page;
        page.resize(1300, 700);
        page.show();
        // A reference into the page's model, valid for as long as the page lives.
        const auto &model = page.model();

        // The date grid: one tile per date, ascending, no sidebar.
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading() && page.mainArea() && page.mainArea()->kind() == QStringLiteral("dates"), waitMs);
        // The kind can switch to "dates" before the tiles are built, so the test waits for a known
        // tile too.
        QTRY_VERIFY(tileNamed(page, QStringLiteral("2026-05-04")));
        QStringList dates;
        for (const auto *tile : page.findChildren<SessionPageTile *>())
            dates << tile->text();
        // Exactly three tiles in ascending date order, read in findChildren order.
        QCOMPARE(dates, (QStringList{QStringLiteral("2026-05-04"), QStringLiteral("2026-05-05"), QStringLiteral("2026-05-06")}));
        QVERIFY(labelTexts(&page).contains(QStringLiteral("SELECT DATE")));
        QVERIFY(!page.sidebar());
        saveScreenshot(&page, QStringLiteral("session_page_dates"));

        // The venue grid, with the date card in the sidebar.
        click(tileNamed(page, QStringLiteral("2026-05-04")));
        // Clicking a date tile leads to the venue grid and brings up the sidebar with a date
        // selector set to that date.
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading() && page.mainArea()->kind() == QStringLiteral("venues"), waitMs);
        QTRY_VERIFY(tileNamed(page, QStringLiteral("Hall A")));
        QVERIFY(labelTexts(&page).contains(QStringLiteral("SELECT VENUE")));
        QVERIFY(page.sidebar());
        QCOMPARE(named<QComboBox>(page.sidebar(), QStringLiteral("dateSelector"))->currentText(), QStringLiteral("2026-05-04"));
        // The venue selector appears only once a venue has been chosen.
        QVERIFY(!named<QComboBox>(page.sidebar(), QStringLiteral("venueSelector")));
        saveScreenshot(&page, QStringLiteral("session_page_venues"));

        // The session list.
        click(tileNamed(page, QStringLiteral("Hall A")));
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading() && page.mainArea()->kind() == QStringLiteral("sessions"), waitMs);
        // The cards can follow the kind change, so the test waits for at least one before
        // counting.
        QTRY_VERIFY(!page.findChildren<QFrame *>(QStringLiteral("sessionCard")).isEmpty());
        const auto cards = page.findChildren<QFrame *>(QStringLiteral("sessionCard"));
        // One card for each session left after filtering.
        QCOMPARE(cards.size(), model.filteredSessions().size());
        QCOMPARE(named<QComboBox>(page.sidebar(), QStringLiteral("venueSelector"))->currentText(), QStringLiteral("Hall A"));
        // The sidebar is kept from the date's choice on: the card added to it is shown.
        QVERIFY(named<QComboBox>(page.sidebar(), QStringLiteral("venueSelector"))->isVisible());
        saveScreenshot(&page, QStringLiteral("session_page_sessions"));

        // Ready for the day: none of the venue's files yet, then all of them.
        const auto files = model.venueFiles().size();
        // At least one file is required, otherwise the "0 of 0" and "all ready" checks would prove
        // nothing.
        QVERIFY(files > 0);
        QCOMPARE(named<QLabel>(&page, QStringLiteral("filesReady"))->text(), QStringLiteral("0 of %1 files ready").arg(files));
        // The button downloads every file of the venue. The label is then polled until its count
        // equals the total.
        click(named<QPushButton>(&page, QStringLiteral("downloadAllButton")));
        QTRY_COMPARE_WITH_TIMEOUT(named<QLabel>(&page, QStringLiteral("filesReady"))->text(), QStringLiteral("%1 of %1 files ready").arg(files), waitMs);
        saveScreenshot(&page, QStringLiteral("session_page_ready"));

        // The session detail: selectors disabled, their reset buttons still there. (The page was
        // built anew since: the cards are looked up again.)
        QTRY_VERIFY(!page.findChildren<QFrame *>(QStringLiteral("sessionCard")).isEmpty());
        // The first card is looked up fresh because the earlier lookup may point to widgets the
        // page has since replaced.
        click(page.findChildren<QFrame *>(QStringLiteral("sessionCard")).first());
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading() && page.mainArea()->kind() == QStringLiteral("sessionDetail"), waitMs);
        QTRY_VERIFY(named(page.sidebar(), QStringLiteral("sessionCode")));
        QVERIFY(named(page.sidebar(), QStringLiteral("sessionCode"))->isVisible());
        const auto &session = *model.selectedSession();
        // In detail view the date selector is disabled but kept. Three reset buttons remain, and
        // the steps at the end use the last one twice and then the first.
        QVERIFY(!named<QComboBox>(page.sidebar(), QStringLiteral("dateSelector"))->isEnabled());
        QCOMPARE(page.sidebar()->findChildren<QToolButton *>(QStringLiteral("resetButton")).size(), 3);
        QCOMPARE(named<QLabel>(&page, QStringLiteral("sessionChairs"))->text(),
                 QStringLiteral("Chair(s) ") + SessionPageSessionDetail::chairsText(session.chairmans));
        // This session shows no remark label, so none of the page's label texts may contain
        // "Remark:".
        QVERIFY(!labelTexts(&page).join(QLatin1Char('|')).contains(QStringLiteral("Remark:")));
        // The open-folder button exists exactly when the session has a file.
        QCOMPARE(named<QPushButton>(&page, QStringLiteral("openFolderButton")) != nullptr, session.hasFile());
        // One topic row for each active topic.
        QCOMPARE(page.findChildren<QFrame *>(QStringLiteral("topicRow")).size(), session.activePopulateTopics().size());
        // named() may still return null while the sidebar is rebuilt, so the existence check comes
        // before the text comparison.
        QTRY_VERIFY_WITH_TIMEOUT(named<QLabel>(page.sidebar(), QStringLiteral("downloadCounter"))
                                     && named<QLabel>(page.sidebar(), QStringLiteral("downloadCounter"))->text() == QStringLiteral("All file(s) downloaded"),
                                 waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!page.findChildren<QLabel *>(QStringLiteral("topicDownloadState")).isEmpty(), waitMs);
        saveScreenshot(&page, QStringLiteral("session_page_detail"));

        // A topic with a note and files: the panel, the current topic, "Play" opens the copy.
        click(page.findChildren<QFrame *>(QStringLiteral("topicRow")).first());
        // Clicking a topic row opens the topic panel and marks exactly one row as current.
        QTRY_VERIFY_WITH_TIMEOUT(named(&page, QStringLiteral("topicDetail")), waitMs);
        QCOMPARE(page.findChildren<QFrame *>(QStringLiteral("currentTopicRow")).size(), 1);
        QCOMPARE(named<QLabel>(&page, QStringLiteral("operatorNote"))->text(), QStringLiteral("Please load the video on slide 4"));
        // The file status label may appear before the download finishes, so both its existence and
        // its text are polled.
        QTRY_VERIFY_WITH_TIMEOUT(named<QLabel>(&page, QStringLiteral("fileStatus")) && named<QLabel>(&page, QStringLiteral("fileStatus"))->text() == QStringLiteral("Downloaded"), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(named<QLabel>(&page, QStringLiteral("timerConnection"))->text(), QStringLiteral("Timer connected"), waitMs);
        saveScreenshot(&page, QStringLiteral("session_page_topic"));
        // "Play" opens only a finished copy.
        auto file = session.activePopulateTopics().first()->activeFiles().first();
        // Play is pressed only after the helper reports the file as downloaded.
        QTRY_VERIFY_WITH_TIMEOUT(model.downloadFileHelper()->checkFileStatus(file) == FileStatus::downloaded, waitMs);
        click(named<QPushButton>(&page, QStringLiteral("playButton")));
        // The browser in the room's registry records each URL it is asked to open. The first entry
        // must end with the last '/'-separated part of the file name; for "CODE/x.pptx" that is
        // "x.pptx".
        QTRY_COMPARE_WITH_TIMEOUT(room.registry.host.browser->opened.size(), 1, waitMs);
        QVERIFY(room.registry.host.browser->opened.first().toLocalFile().endsWith(
            session.activePopulateTopics().first()->activeFiles().first().name->section(QLatin1Char('/'), -1)));

        // "Open folder" hands the session's folder to the file manager.
        click(named<QPushButton>(&page, QStringLiteral("openFolderButton")));
        // Checked without a timed wait: opening the folder adds the second entry before click
        // returns.
        QCOMPARE(room.registry.host.browser->opened.size(), 2);
        QCOMPARE(room.registry.host.browser->opened.last().toLocalFile(), session.getFileSavePath());

        // The message box over the page.
        page.modelPtr()->onUpdateTopic(Json{{"payload", Json::array({Json{{"sessionCode", "NOPE"}, {"id", "x"}}})}});
        QTRY_VERIFY(page.messageBox()->isVisible());
        QCOMPARE(page.messageBox()->textLabel()->text(), QStringLiteral("Exception: 0 sessions with duplicate session code (code: NOPE)"));
        // The box is placed at the page's fixed message top.
        QCOMPARE(page.messageBox()->y(), SessionPage::messageTop);
        saveScreenshot(&page, QStringLiteral("session_page_message"));

        // The resets, back to the dates.
        click(page.sidebar()->findChildren<QToolButton *>(QStringLiteral("resetButton")).last());
        QTRY_VERIFY_WITH_TIMEOUT(page.mainArea()->kind() == QStringLiteral("sessions"), waitMs);
        click(page.sidebar()->findChildren<QToolButton *>(QStringLiteral("resetButton")).last());
        QTRY_VERIFY_WITH_TIMEOUT(page.mainArea()->kind() == QStringLiteral("venues"), waitMs);
        // The sidebar is rebuilt after each reset, so the test waits for its buttons before
        // clicking the first one.
        QTRY_VERIFY(!page.sidebar()->findChildren<QToolButton *>(QStringLiteral("resetButton")).isEmpty());
        click(page.sidebar()->findChildren<QToolButton *>(QStringLiteral("resetButton")).first());
        // The first reset clears the date, which returns to the date grid and removes the sidebar.
        QTRY_VERIFY_WITH_TIMEOUT(page.mainArea()->kind() == QStringLiteral("dates") && !page.sidebar(), waitMs);
    }

    // A message box over the session page shows its whole text, wrapped, and the addresses in it
    // without their query.
    void messagesAreShownWhole()
    {
        // The selections are made through the model with runTask instead of clicks, reaching the
        // session detail directly.
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        SessionPage page;
        page.resize(1300, 700);
        page.show();
        const auto model = page.modelPtr();
        QTRY_VERIFY_WITH_TIMEOUT(!model->isLoading() && !model->dates().isEmpty(), waitMs);
        runTask(model->selectDate(*dateOf(model->dates(), QStringLiteral("2026-05-04"))), waitMs);
        runTask(model->selectVenue(venueNamed(model->venues(), QStringLiteral("Hall A"))), waitMs);
        runTask(model->selectSession(model->filteredSessions().first()), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!model->isLoading() && page.mainArea()->kind() == QStringLiteral("sessionDetail"), waitMs);
        QTRY_VERIFY_WITH_TIMEOUT(named<QPushButton>(&page, QStringLiteral("reloadSessionsButton"))
                                     && named<QPushButton>(&page, QStringLiteral("reloadSessionsButton"))->isVisible(), waitMs);

        // The message counts as whole when the box is visible, the label is at least as tall as
        // its wrapped text needs at its current width, and the box's bottom stays inside the
        // message area below messageTop.
        const auto whole = [&page] {
            const auto *label = page.messageBox()->textLabel();
            return page.messageBox()->isVisible() && label && label->height() >= label->heightForWidth(label->width())
                && page.messageBox()->geometry().bottom() <= SessionPage::messageTop + SessionPage::messageArea;
        };
        // The reload's failure names the event API's address, without its query.
        const auto path = QStringLiteral("/sessions/") + *model->selectedSession()->id;
        // Only this session's path fails, with status 503, so the earlier loads are unaffected and
        // only the reload fails.
        _servers->admin("fail", {{"path", path.toStdString()}, {"status", 503}, {"message", "Injected failure"}});
        click(named<QPushButton>(&page, QStringLiteral("reloadSessionsButton")));
        QTRY_VERIFY_WITH_TIMEOUT(page.messageBox()->isVisible() && page.messageBox()->textLabel(), waitMs);
        // The failure is lifted as soon as the box shows, so any later request on that path
        // succeeds.
        _servers->admin("fail", {{"path", path.toStdString()}, {"status", 0}});
        const auto shown = page.messageBox()->textLabel()->text();
        // The shown text starts with the exception name, the status, the method and the API's base
        // address.
        QVERIFY2(shown.startsWith(QStringLiteral("HttpException: status 503 from GET ") + _servers->address("api")), qPrintable(shown));
        QVERIFY2(!shown.contains(QLatin1Char('?')) && !shown.contains(QStringLiteral("sessionId")), qPrintable(shown));
        // Only the displayed copy drops the query; the model's message keeps the full address.
        QVERIFY(*model->message()->text != shown); // the message itself keeps the whole address
        QTRY_VERIFY(whole());
        saveScreenshot(&page, QStringLiteral("session_page_reload_failed"));

        // Four lines and more: the box grows to its text.
        model->_setErrorMessage(QStringLiteral("Exception: the presentation of this topic could not be opened, because the file that was "
                                               "downloaded for it is not where it was saved: it may have been moved or deleted by another "
                                               "program, or the disk that holds the documents folder may have been removed while the "
                                               "session room was open."));
        // The page is told of the change through notifyListeners, and the timed wait below then
        // looks for the new text's ending.
        model->notifyListeners();
        QTRY_VERIFY(page.messageBox()->textLabel() && page.messageBox()->textLabel()->text().endsWith(QStringLiteral("was open.")));
        const auto *label = page.messageBox()->textLabel();
        // At least four line spacings, so the check really covers text over several lines.
        QVERIFY(label->heightForWidth(label->width()) >= 4 * label->fontMetrics().lineSpacing());
        QTRY_VERIFY(whole());
        // However long the text, the box keeps the full message area width and grows only in
        // height.
        QCOMPARE(page.messageBox()->width(), SessionPage::messageArea);
        saveScreenshot(&page, QStringLiteral("session_page_long_message"));
    }

    // A long file name in the topic panel: one line, elided in the middle; the whole name in its
    // tooltip and for screen readers.
    void aLongFileNameIsElidedInTheMiddle()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        SessionPage page;
        page.resize(1300, 700);
        page.show();
        const auto model = page.modelPtr();
        QTRY_VERIFY_WITH_TIMEOUT(!model->isLoading() && !model->dates().isEmpty(), waitMs);
        runTask(model->selectDate(*dateOf(model->dates(), QStringLiteral("2026-05-04"))), waitMs);
        runTask(model->selectVenue(venueNamed(model->venues(), QStringLiteral("Hall A"))), waitMs);
        // The session is copied before its topic is updated, so its code and topic id still
        // describe the row being changed.
        const auto session = model->filteredSessions().first();
        runTask(model->selectSession(session), waitMs);
        const auto topic = session.activePopulateTopics().first();
        // The file name without the session code; it is what the label's tooltip and accessible
        // name must equal.
        const auto name = QStringLiteral("03.20260504-093000.Transcatheter_edge-to-edge_repair_in_secondary_mitral_regurgitation_"
                                         "two_year_outcomes_of_the_registry_final_version_revised.pptx");
        // The stored name is the session code, a '/', then the file name. The label shows only the
        // part after the code.
        const Json file{{"active", true}, {"deleted", false}, {"_id", "long-name-1"}, {"created", "2026-05-04T09:30:00.000Z"},
                        {"name", (*session.code + QLatin1Char('/') + name).toStdString()}};
        // The payload names the session by code and the topic by id, with an empty note and just
        // this one file.
        model->onUpdateTopic(Json{{"payload", Json::array({Json{{"sessionCode", session.code->toStdString()}, {"id", topic->id->toStdString()},
                                                               {"note", ""}, {"files", Json::array({file})}}})}});
        model->selectTopic(topic);
        QTRY_VERIFY_WITH_TIMEOUT(named<QLabel>(&page, QStringLiteral("fileName")), waitMs);
        auto *label = named<QLabel>(&page, QStringLiteral("fileName"));
        QTRY_VERIFY(label->isVisible() && label->width() > 0);
        QCOMPARE(label->toolTip(), name);
        QCOMPARE(label->accessibleName(), name);
        // One line, inside the panel.
        QVERIFY(label->height() < 2 * label->fontMetrics().lineSpacing());
        // The label's right edge, mapped into page coordinates, must not pass the topic panel's
        // right edge.
        QVERIFY(label->mapTo(&page, QPoint(label->width(), 0)).x() <= named(&page, QStringLiteral("topicDetail"))->mapTo(&page, QPoint(named(&page, QStringLiteral("topicDetail"))->width(), 0)).x());
        // The start and the end of the name stay, the middle gives way.
        const auto shown = label->text();
        // The character 0x2026, which eliding inserts, must be present, so the name really was
        // shortened.
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("03.2026")));
        QVERIFY(shown.endsWith(QStringLiteral("revised.pptx")));
        // The elided text fits the label's contents width.
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
        QVERIFY(!label->wordWrap());
        saveScreenshot(&page, QStringLiteral("session_page_long_file_name"));
    }

    // A computer set up as Hall A's hall opens on the hall's sessions with its status strip; the
    // date grid offers the two hall settings. In every language.
    void theHallsStripAndSettings_data()
    {
        // The English and the two Chinese locales; each row runs the whole case in that language.
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("zh_CN") << QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
        QTest::newRow("zh_TW") << QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    }
    void theHallsStripAndSettings()
    {
        QFETCH(QLocale, locale);
        GeneratedLocalizationsDelegate::pick(locale);
        GeneratedLocalizationsDelegate::load(locale);
        // Added to each screenshot name, for instance "_zh_CN", so the rows do not overwrite each
        // other's pictures.
        const auto suffix = QLatin1Char('_') + locale.name();
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        // Sets the hall venue for this event to "v1" before any page is built. The page then opens
        // directly on the sessions of Hall A, the venue with that id.
        runTask(locate<AppConfigService>()->setHallVenueId(QStringLiteral("DEMO2026"), QStringLiteral("v1")));
        {
            SessionPage page;
            page.resize(1300, 700);
            page.show();
            QTRY_VERIFY_WITH_TIMEOUT(!page.model().isLoading() && page.mainArea() && page.mainArea()->kind() == QStringLiteral("sessions"), waitMs);
            QCOMPARE(page.model().selectedVenue()->venue, std::optional(QStringLiteral("Hall A")));
            QTRY_VERIFY_WITH_TIMEOUT(named<QWidget>(&page, QStringLiteral("hallStatusStrip")), waitMs);
            // The localized ready text followed by " · "; the strip's accessible name must begin
            // with it.
            const auto ready = I18n::of().hallStatusReady() + QStringLiteral(" · ");
            QTRY_VERIFY_WITH_TIMEOUT(named<QWidget>(&page, QStringLiteral("hallStatusStrip"))->accessibleName().startsWith(ready), waitMs);
            // In Chinese, the English word must not leak into the strip.
            if (locale.language() == QLocale::Chinese)
                QVERIFY(!named<QWidget>(&page, QStringLiteral("hallStatusStrip"))->accessibleName().contains(QStringLiteral("Ready")));
            saveScreenshot(&page, QStringLiteral("session_page_hall_ready") + suffix);

            // Clearing the date returns to the date grid, which then offers the hall venue
            // selector set to Hall A.
            runTask(page.model().resetSelectedDate());
            QTRY_VERIFY_WITH_TIMEOUT(page.mainArea()->kind() == QStringLiteral("dates"), waitMs);
            auto *venue = named<QComboBox>(&page, QStringLiteral("hallVenue"));
            QVERIFY(venue);
            QCOMPARE(venue->currentText(), QStringLiteral("Hall A"));
            saveScreenshot(&page, QStringLiteral("session_page_hall_settings") + suffix);
        }
        // Clears the hall venue again, so the other cases do not open on a hall's sessions.
        runTask(locate<AppConfigService>()->setHallVenueId(QStringLiteral("DEMO2026"), std::nullopt));
    }

    void offlineNote()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        room.started();
        // Every /sessions request now fails with 503 while the page loads.
        _servers->admin("fail", {{"path", "/sessions"}, {"status", 503}});
        SessionPage page;
        page.resize(1300, 700);
        page.show();
        // The page still finishes loading, showing an offline note and the three dates in place of
        // an error.
        QTRY_VERIFY_WITH_TIMEOUT(!page.model().isLoading() && named<QLabel>(&page, QStringLiteral("offlineNote")), waitMs);
        QVERIFY(named<QLabel>(&page, QStringLiteral("offlineNote"))->text().startsWith(QStringLiteral("Offline: programme of ")));
        QTRY_COMPARE(page.findChildren<SessionPageTile *>().size(), 3);
        saveScreenshot(&page, QStringLiteral("session_page_offline"));
        // Lifts the failure; cleanup lifts it too if an assertion stops the case before this line.
        _servers->admin("fail", {{"path", "/sessions"}, {"status", 0}});
    }

    // A hall that follows the programme waits while the operator uses any window of the program
    // (a combo box's list, a dialog), not only the session room's own widgets.
    void anyWindowOfTheProgramCountsAsTheOperatorActing()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto config = locate<AppConfigService>();
        // The hall is Hall A's venue "v1" and set to follow the programme; both settings are reset
        // at the end.
        runTask(config->setHallVenueId(QStringLiteral("DEMO2026"), QStringLiteral("v1")));
        runTask(config->setFollowProgramme(true));
        // The clock lambda below captures this variable by reference, so assigning to it moves the
        // model's time.
        QDateTime now(QDate(2026, 5, 4), QTime(6, 0));
        const auto model = std::make_shared<SessionPageViewMdl>(SessionPageViewMdl::Services{
            .sessionRepo = std::make_shared<RepoService<Session, SessionQuery>>(locate<NetworkApiService<Session, SessionQuery>>()),
            .config = config,
            .stavo = locate<Stavo>(),
            .mainLink = locate<SocketHelper>(),
            .downloadFileHelper = locate<DownloadFileHelper>(),
            .eventBus = locate<EventBus>(),
            .launcher = locate<BrowserPlugin>(),
            .programmeStore = locate<ProgrammeStore>(),
            .chatService = locate<DocstoreClient<Chat, ChatQuery>>(),
            .accessTokens = locate<AuthHelper>(),
            .clock = [&now] { return now; },
        });
        {
            // The page is given the model, so the test keeps its own handle to the model and to
            // its clock.
            SessionPage page(nullptr, model);
            page.resize(1300, 700);
            page.show();
            // The model must stop loading, have a hall keeper and have the hall's venue selected
            // before the following is checked.
            QTRY_VERIFY_WITH_TIMEOUT(!model->isLoading() && model->hall().keeper() && model->selectedVenue(), waitMs);
            // At 06:00 no session of the venue has begun, so none is selected.
            QVERIFY(!model->selectedSession());
            std::optional<QDateTime> first;
            // Takes the earliest start among the venue's sessions; sessions for which
            // SessionTimes::start gives no value are skipped.
            for (const auto &session : model->filteredSessions())
                if (const auto start = SessionTimes::start(session); start && (!first || *start < *first))
                    first = start;
            QVERIFY(first);

            // Hall A's first session begins while the operator clicks in a dialog of the program.
            now = *first;
            // A separate top-level window, not a child of the page, stands for any other window of
            // the program.
            QWidget dialog;
            auto *button = new QPushButton(QStringLiteral("OK"), &dialog);
            dialog.show();
            click(button);
            // A click in that window counts as the operator acting, so following the programme
            // selects nothing yet.
            model->hall().keeper()->checkFollow();
            QVERIFY(!model->selectedSession());
            // Five quiet minutes later the hall takes over.
            now = now.addSecs(5 * 60);
            model->hall().keeper()->checkFollow();
            QTRY_VERIFY_WITH_TIMEOUT(model->selectedSession(), waitMs);
        }
        runTask(config->setFollowProgramme(false));
        runTask(config->setHallVenueId(QStringLiteral("DEMO2026"), std::nullopt));
    }
};

// Creates the application object and runs each private slot as a test function, in declaration
// order.
QTEST_MAIN(TestSessionPageScreens)
#include "tst_session_page_screens.moc"

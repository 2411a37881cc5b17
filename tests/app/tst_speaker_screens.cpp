// The speaker page's screens, offscreen, against the development servers: the search column, the
// message box, the topic bar, the topic cards with their chips, consent questions, files and upload
// control, the note sheet, and the upload dialog in each of its states. STAVO_SCREENSHOT_DIR keeps
// pictures of them.

#include "support/screenshot.h"
#include "support/speaker_room.h"
#include "ui/message_box/message_box.h"
#include "ui/speaker_page/speaker_page.h"
#include "ui/speaker_page/speaker_page_sidebar.h"
#include "ui/speaker_page/speaker_page_topic_bar.h"
#include "ui/speaker_page/speaker_page_upload_modal.h"
#include "ui/top_bar/top_menu.h"
#include "ui/upload_dialog/upload_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace std::chrono_literals;

namespace {

// Wait in milliseconds for steps that depend on the development servers answering. The bare QTRY_
// macros keep Qt's shorter default timeout, so only steps that pass waitMs get this longer one.
constexpr int waitMs = 15000;

// Overwrites the registration that locate<EventRegistration>() holds with demoUser's result. Each
// test calls it before showPage, so the page is built for that user's code, admin flag and paid
// value.
void setUser(const char *sub, const char *code, bool admin, int paid)
{
    *locate<EventRegistration>() = demoUser(sub, code, admin, paid);
}

// Keeps the labels' texts in their given order, so a test can ask whether any label reads a given
// word. An empty list gives an empty result.
QStringList texts(const QList<QLabel *> &labels)
{
    QStringList list;
    for (const auto *label : labels)
        list << label->text();
    return list;
}

// The text the page's message box shows; empty when it shows none.
QString shownMessage(SpeakerPage &page)
{
    // A hidden box counts as showing nothing, even when its label still holds older text. The null
    // check covers a box that has no text label.
    auto *label = page.messageBox()->textLabel();
    return page.messageBox()->isVisible() && label ? label->text() : QString();
}

// The one top-level widget of `type` that is showing.
template<typename T>
T *shownTopLevel()
{
    // Returns the first visible widget, in QApplication's top-level order, that casts to T.
    // Returns null when none is showing.
    for (auto *widget : QApplication::topLevelWidgets())
        if (auto *typed = qobject_cast<T *>(widget); typed && typed->isVisible())
            return typed;
    return nullptr;
}

} // namespace

// Every test function shares one DevServers instance, started in initTestCase. Each test opens a
// SpeakerRoom for an event with the shared token and keeps it for the whole test.
class TestSpeakerScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServers> _servers;
    // Taken once from the servers and handed to every SpeakerRoom.
    QString _token;

    // Showing the page at a fixed 1300×820 lets visibility checks and screenshots see a laid-out
    // window. The caller owns the page, so it is deleted when the test returns.
    std::unique_ptr<SpeakerPage> showPage()
    {
        auto page = std::make_unique<SpeakerPage>();
        page->resize(1300, 820);
        page->show();
        return page;
    }

private Q_SLOTS:
    // A failed check here stops the whole test case, so no test runs without ready servers and a
    // non-empty token.
    void initTestCase()
    {
        _servers = std::make_unique<DevServers>();
        QVERIFY2(_servers->ready(), "the development servers did not start");
        _token = _servers->accessToken();
        QVERIFY(!_token.isEmpty());
    }
    void cleanupTestCase() { _servers.reset(); }
    // Runs after every test function and every data row. It clears the upload faults injected
    // through admin, so a stall or error status from one row cannot reach the next.
    void cleanup() { _servers->admin("uploads/clear-faults"); }

    void menuOpensTheSpeakerPage()
    {
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026"), _token);
        // The menu entry's factory must build a SpeakerPage; the unique_ptr deletes it at the end.
        std::unique_ptr<QWidget> page(menuPage(MenuPage::speaker).make());
        QVERIFY(qobject_cast<SpeakerPage *>(page.get()));
    }

    void administratorSearchesAndChooses()
    {
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026"), _token);
        setUser("admin", "1001", true, 1);
        auto page = showPage();
        auto *field = page->sidebar()->searchField();
        // Waits for the search button to become enabled before typing. For an administrator the
        // field is then editable and starts empty.
        QTRY_VERIFY(page->sidebar()->searchButton()->isEnabled());
        QVERIFY(!field->isReadOnly());
        QVERIFY(field->text().isEmpty());

        // Two characters: the warning in the message box.
        field->setText(QStringLiteral("le"));
        page->sidebar()->searchButton()->click();
        QTRY_VERIFY(page->messageBox()->isVisible());
        // With only two characters, the click yields this warning instead of speaker cards.
        QCOMPARE(shownMessage(*page), QStringLiteral("Please type more than three characters!!"));
        saveScreenshot(page.get(), QStringLiteral("speaker_page_message"));
        // A long message: the box grows to its whole text.
        page->modelPtr()->message = std::make_shared<MessageSingleAction>(
            QStringLiteral("Exception: the file could not be uploaded, because the storage refused the address it was given for it: the "
                           "address may have expired while the file was being read, or the clock of this computer may be far from the "
                           "storage's clock. Check the clock, then choose the file again; the topic keeps the version it had until the "
                           "upload ends."),
            MessageStatus::error, std::chrono::seconds(5), [] {});
        // Changing the model's message alone does not reach the screen; notifyListeners passes the
        // new message on to the box.
        page->modelPtr()->notifyListeners();
        QTRY_VERIFY(shownMessage(*page).endsWith(QStringLiteral("upload ends.")));
        // The label must be at least as tall as heightForWidth asks at its current width, meaning
        // the whole wrapped text fits without clipping.
        QTRY_VERIFY(page->messageBox()->textLabel()->height() >= page->messageBox()->textLabel()->heightForWidth(page->messageBox()->textLabel()->width()));
        saveScreenshot(page.get(), QStringLiteral("speaker_page_long_message"));

        // Three characters and Return instead of the button show that the search also starts from
        // the keyboard. The servers must then return at least two cards.
        field->setText(QStringLiteral("lee"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(visibleNamed<QLabel>(page.get(), QStringLiteral("speakerCard")).size() >= 2, waitMs);
        auto *card = visibleNamed<QLabel>(page.get(), QStringLiteral("speakerCard")).first();
        // The card's text is kept so the topic bar can later be checked to end with the chosen
        // speaker.
        const auto chosen = card->text();
        QTest::mouseClick(card, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!visibleNamed<QWidget>(page.get(), QStringLiteral("topicCard")).isEmpty(), waitMs);
        QVERIFY(page->topicBar()->text()->text().endsWith(chosen));
        saveScreenshot(page.get(), QStringLiteral("speaker_page_admin"));
    }

    // A speaker's own page: the field holds their code, only scheduled topics are listed, the
    // consent questions answer in place, and the note sheet saves.
    void speakerAnswersAndLeavesANote()
    {
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026"), _token);
        setUser("speaker", "1002", false, 1);
        auto page = showPage();
        QTRY_VERIFY_WITH_TIMEOUT(visibleNamed<QWidget>(page.get(), QStringLiteral("topicCard")).size() == 2, waitMs);
        // A non-administrator's field holds their own code and is read-only, and the search button
        // stays disabled.
        QCOMPARE(page->sidebar()->searchField()->text(), QStringLiteral("1002"));
        QVERIFY(page->sidebar()->searchField()->isReadOnly());
        QVERIFY(!page->sidebar()->searchButton()->isEnabled());
        // Before any answer, exactly one record question and one upload button are visible across
        // the two topic cards.
        QCOMPARE(visibleNamed<QPushButton>(page.get(), QStringLiteral("recordYes")).size(), 1);
        QCOMPARE(visibleNamed<QPushButton>(page.get(), QStringLiteral("uploadFile")).size(), 1);
        saveScreenshot(page.get(), QStringLiteral("speaker_page_topics"));

        visibleNamed<QPushButton>(page.get(), QStringLiteral("recordYes")).first()->click();
        QTRY_VERIFY_WITH_TIMEOUT(visibleNamed<QPushButton>(page.get(), QStringLiteral("recordYes")).isEmpty(), waitMs);
        visibleNamed<QPushButton>(page.get(), QStringLiteral("consentDisagree")).first()->click();
        // Answering the record question removes its buttons. After Disagree on the consent
        // question, both topics show an upload button.
        QTRY_VERIFY_WITH_TIMEOUT(visibleNamed<QPushButton>(page.get(), QStringLiteral("uploadFile")).size() == 2, waitMs);
        QVERIFY(texts(page->findChildren<QLabel *>()).contains(QStringLiteral("Disagree")));
        saveScreenshot(page.get(), QStringLiteral("speaker_page_consent_answered"));

        // The note sheet.
        auto *chip = visibleNamed<QWidget>(page.get(), QStringLiteral("noteChip")).first();
        QTest::mouseClick(chip, Qt::LeftButton);
        SpeakerPageUploadModal *sheet = nullptr;
        // The sheet is a child of the page; the lookup is retried until it exists and is visible.
        QTRY_VERIFY((sheet = page->findChild<SpeakerPageUploadModal *>()) && sheet->isVisible());
        sheet->noteEdit()->setPlainText(QStringLiteral("Please start the video on slide 3"));
        // One picture of the whole window with the sheet over it, one of the sheet alone.
        saveScreenshot(page->window(), QStringLiteral("speaker_page_note_sheet_page"));
        saveScreenshot(sheet, QStringLiteral("speaker_page_note_sheet"));
        // The sheet stays until the write has ended, and no second "Save" can start another.
        QPointer<SpeakerPageUploadModal> openSheet(sheet);
        std::optional<QString> messageWhenClosed;
        // Records the page's message at the moment the sheet finishes. This proves the success
        // message was set before the sheet closed. If finished never fires, the optional stays
        // empty and the comparison fails.
        connect(sheet, &QDialog::finished, page.get(), [&page, &messageWhenClosed] {
            const auto &message = page->model().message;
            messageWhenClosed = message && message->text ? *message->text : QString();
        });
        auto *save = sheet->findChild<QPushButton *>(QStringLiteral("saveNote"));
        save->click();
        // Straight after the click the write is still running: the sheet must remain open, and
        // Save disabled so a second click cannot start another write.
        QVERIFY2(sheet->isVisible(), "the sheet closed before its write ended");
        QVERIFY(!save->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!openSheet || !openSheet->isVisible(), waitMs);
        QCOMPARE(messageWhenClosed, std::optional<QString>(QStringLiteral("Update Note Content Success!")));
        QTRY_COMPARE_WITH_TIMEOUT(shownMessage(*page), QStringLiteral("Update Note Content Success!"), waitMs);
    }

    void unpaidSpeakerIsAskedToPay()
    {
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026"), _token);
        setUser("unpaid", "1003", false, 0);
        auto page = showPage();
        QTRY_VERIFY_WITH_TIMEOUT(!visibleNamed<QPushButton>(page.get(), QStringLiteral("uploadFile")).isEmpty(), waitMs);
        auto *button = visibleNamed<QPushButton>(page.get(), QStringLiteral("uploadFile")).first();
        // An unpaid speaker gets this text on a disabled button instead of an upload control.
        QCOMPARE(button->text(), QStringLiteral("Please settle the payment"));
        QVERIFY(!button->isEnabled());
        QVERIFY(texts(page->findChildren<QLabel *>()).contains(QStringLiteral("Disagree")));
        saveScreenshot(page.get(), QStringLiteral("speaker_page_unpaid"));
    }

    // The dialog in its states: uploading (cannot be closed), success with Review, failure with
    // the error card (hint configured) or without it, and the halls not told.
    void uploadDialogStates_data()
    {
        QTest::addColumn<QString>("eventId");
        QTest::addColumn<QByteArray>("fault");
        QTest::addColumn<bool>("withLink");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QStringList>("shown");
        // The test checks names in the fixed order uploadHint, uploadError, hallsWarning,
        // closeUpload, reviewUpload, so each expected list keeps that order. "{}" injects no
        // fault; the "without hint" row uses a separate event id; "halls not told" differs from
        // success only in withLink.
        QTest::newRow("success") << "DEMO2026" << QByteArray("{}") << true << "Upload success, you can close this dialog"
                                 << QStringLiteral("uploadHint,closeUpload,reviewUpload").split(QLatin1Char(','));
        QTest::newRow("failed with hint") << "DEMO2026" << QByteArray(R"({"put":403})") << true << "Upload failed, please upload again"
                                          << QStringLiteral("uploadError,closeUpload").split(QLatin1Char(','));
        QTest::newRow("failed without hint") << "DEMO2026-NOHINT" << QByteArray(R"({"put":500})") << true
                                             << "Upload failed, please upload again" << QStringLiteral("closeUpload").split(QLatin1Char(','));
        QTest::newRow("halls not told") << "DEMO2026" << QByteArray("{}") << false << "Upload success, you can close this dialog"
                                        << QStringLiteral("uploadHint,hallsWarning,closeUpload,reviewUpload").split(QLatin1Char(','));
    }

    void uploadDialogStates()
    {
        QFETCH(QString, eventId);
        QFETCH(QByteArray, fault);
        QFETCH(bool, withLink);
        QFETCH(QString, headline);
        QFETCH(QStringList, shown);
        SpeakerRoom room(*_servers, eventId, _token);
        // Disposing the socket helper before any dialog is built gives the "halls not told" state.
        if (!withLink)
            locate<SocketHelper>()->dispose();
        Topic topic;
        // Picks a scheduled topic of reg-speaker whose consent is exactly true. When several
        // match, the last one wins; when none match, topic.id stays empty and the next check fails
        // the row.
        for (const auto &candidate : room.topicsOf(QStringLiteral("reg-speaker")))
            if (candidate._isSchedule() && candidate.consent == true)
                topic = candidate;
        QVERIFY(topic.id);
        QTemporaryDir folder;
        // A 5 MiB file (5 × 1024 × 1024 = 5,242,880 bytes), large enough for the upload to show
        // progress. It lives in a temporary folder removed when the test ends.
        const auto path = writeFile(folder.path(), QStringLiteral("talk.pdf"), 5 * 1024 * 1024);

        // Uploading: held by a stalled store, and the dialog stays open.
        _servers->admin("uploads/fault", {{"put", "stall"}});
        {
            // The inner scope destroys the stalled dialog before the real one is created.
            UploadDialog stalled(topic, path);
            stalled.show();
            QTRY_VERIFY_WITH_TIMEOUT(stalled.findChild<QLabel *>(QStringLiteral("uploadHeadline"))->text().endsWith(QStringLiteral(" %")), waitMs);
            QVERIFY(visibleNamed<QPushButton>(&stalled, QStringLiteral("closeUpload")).isEmpty());
            // While uploading there is no close button. reject, Escape and close must all leave
            // the dialog visible, and close returns false.
            stalled.reject();
            QTest::keyClick(&stalled, Qt::Key_Escape);
            QVERIFY(!stalled.close());
            QVERIFY(stalled.isVisible());
            // Gives the progress display half a second to paint before the picture.
            QTest::qWait(500);
            saveScreenshot(&stalled, QStringLiteral("upload_dialog_uploading"));
        }
        // The stall is cleared first, then the row's fault is parsed from its bytes and installed
        // for the second dialog.
        _servers->admin("uploads/clear-faults");
        _servers->admin("uploads/fault", Json::parse(fault.toStdString()));

        UploadDialog dialog(topic, path);
        dialog.show();
        auto *title = dialog.findChild<QLabel *>(QStringLiteral("uploadHeadline"));
        QTRY_COMPARE_WITH_TIMEOUT(title->text(), headline, waitMs);
        // The hint picture can arrive after the headline, so the test waits for a non-null pixmap
        // before checking visibility.
        if (shown.contains(QStringLiteral("uploadHint")))
            QTRY_VERIFY_WITH_TIMEOUT(!dialog.findChild<QLabel *>(QStringLiteral("uploadHint"))->pixmap().isNull(), waitMs);
        QStringList visible;
        // isVisibleTo(&dialog) judges each widget against the dialog, and missing widgets are
        // skipped. The list is built in the same fixed order as the data rows.
        for (const auto *name : {"uploadHint", "uploadError", "hallsWarning", "closeUpload", "reviewUpload"})
            if (auto *widget = dialog.findChild<QWidget *>(QString::fromLatin1(name)); widget && widget->isVisibleTo(&dialog))
                visible << QString::fromLatin1(name);
        QCOMPARE(visible, shown);
        // Spaces in the row tag become underscores; for example, "failed with hint" gives
        // upload_dialog_failed_with_hint.
        saveScreenshot(&dialog, QStringLiteral("upload_dialog_") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        dialog.findChild<QPushButton *>(QStringLiteral("closeUpload"))->click();
        QVERIFY(!dialog.isVisible());
    }

    // Delete asks first; OK removes the file from the list.
    void deleteAsksFirst()
    {
        SpeakerRoom room(*_servers, QStringLiteral("DEMO2026"), _token);
        setUser("admin", "1001", true, 1);
        auto page = showPage();
        // Chooses the speaker through the model with a registration built from an id and a code,
        // skipping the search column.
        page->model().chooseSpeaker(EventRegistration::read({{"id", "reg-speaker"}, {"eventRegistrationCode", "1002"}}));
        QTRY_VERIFY_WITH_TIMEOUT(!visibleNamed<QPushButton>(page.get(), QStringLiteral("deleteFile")).isEmpty(), waitMs);
        const auto before = visibleNamed<QPushButton>(page.get(), QStringLiteral("deleteFile")).size();
        visibleNamed<QPushButton>(page.get(), QStringLiteral("deleteFile")).first()->click();
        QDialog *question = nullptr;
        QTRY_VERIFY((question = page->window()->findChild<QDialog *>(QStringLiteral("confirmRemoval"))) && question->isVisible());
        saveScreenshot(question, QStringLiteral("speaker_page_confirm_removal"));
        question->findChild<QPushButton *>(QStringLiteral("confirmOk"))->click();
        // Exactly one file must go, for example from 3 delete buttons to 2.
        QTRY_COMPARE_WITH_TIMEOUT(visibleNamed<QPushButton>(page.get(), QStringLiteral("deleteFile")).size(), before - 1, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownMessage(*page), QStringLiteral("Delete File Success!"), waitMs);
    }
};

QTEST_MAIN(TestSpeakerScreens)
#include "tst_speaker_screens.moc"

/*
 * Checks MessageBox and the storage permission request. MessageHolder plays a view model's message
 * slot: post places a five-second single-action message in it, and the box's countdown or a tap
 * runs the action, which empties the slot. The cases then feed the slot back to setMessage, as a
 * rebuilding view model would, and check the icon, the text label and the "OK (n)" button. English
 * is loaded once for the whole run, so the button labels and texts read as expected. The last case
 * runs PermissionsService against FakePermissions for each answer.
 */
#include "core/models/message.h"
#include "core/utilities/permission_service.h"
#include "i18n/i18n.h"
#include "support/fake_plugins.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "ui/message_box/message_box.h"
#include "ui/message_box/message_single_action_button.h"
#include "ui/message_box/status_icon.h"

#include <QTest>

using namespace std::chrono;

namespace {

// A view model's message slot: the action clears it, as every view model's does.
struct MessageHolder {
    // The message the box is given; the action resets it, so it is empty once the message has been
    // dismissed.
    std::shared_ptr<const Message> message;
    // Counts action runs, so a case can prove the action ran exactly once.
    int cleared = 0;

    std::shared_ptr<const MessageSingleAction> post(QString text, MessageStatus status)
    {
        // The action captures this, so the holder must outlive the box; in each case it is
        // declared first and destroyed last.
        auto single = std::make_shared<MessageSingleAction>(std::move(text), status, seconds(5), [this] {
            message.reset();
            ++cleared;
        });
        message = single;
        return single;
    }
};

} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Loads the English catalogue once, so the button reads "OK (n)".
    void initTestCase() { GeneratedLocalizationsDelegate::load(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void showsStatusTextAndButton_data()
    {
        QTest::addColumn<MessageStatus>("status");
        QTest::addColumn<QString>("name");
        QTest::newRow("error") << MessageStatus::error << QStringLiteral("message_box_error");
        QTest::newRow("warning") << MessageStatus::warning << QStringLiteral("message_box_warning");
        QTest::newRow("tips") << MessageStatus::tips << QStringLiteral("message_box_tips");
    }

    void showsStatusTextAndButton()
    {
        QFETCH(MessageStatus, status);
        QFETCH(QString, name);
        MessageHolder holder;
        MessageBox box;
        box.resize(900, 110);
        box.setMessage(holder.post(QStringLiteral("Exception: Record not found"), status));
        box.show();
        QVERIFY(box.isVisible());
        QCOMPARE(box.icon()->status(), status);
        QCOMPARE(box.icon()->size(), QSize(70, 70));
        QCOMPARE(box.textLabel()->text(), QStringLiteral("Exception: Record not found"));
        // The countdown starts at the message's five seconds and shows in brackets.
        QCOMPARE(box.actionButton()->text(), QStringLiteral("OK (5)"));
        saveScreenshot(&box, name);
    }

    void addressesAreShownWithoutTheirQuery_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Each address loses its query and fragment, while text around it stays. A question mark
        // that follows no address is left alone.
        QTest::newRow("event API")
            << QStringLiteral("HttpException: status 503 from GET http://127.0.0.1:4100/api/sessions?eventShortCode=DEMO2026&sessionId=s1")
            << QStringLiteral("HttpException: status 503 from GET http://127.0.0.1:4100/api/sessions");
        QTest::newRow("signature and fragment, text after it")
            << QStringLiteral("no data from https://store.example/stavo/a%20b.pdf?X-Amz-Signature=abc&X-Amz-Expires=60#page=2 for 30 s")
            << QStringLiteral("no data from https://store.example/stavo/a%20b.pdf for 30 s");
        QTest::newRow("two addresses") << QStringLiteral("http://a.example/x?1 and wss://b.example/socket.io/?EIO=4&transport=websocket failed")
                                       << QStringLiteral("http://a.example/x and wss://b.example/socket.io/ failed");
        QTest::newRow("in brackets") << QStringLiteral("Could not open (https://a.example/x?k=v).") << QStringLiteral("Could not open (https://a.example/x).");
        QTest::newRow("address without query") << QStringLiteral("status 404 from GET http://a.example/b") << QStringLiteral("status 404 from GET http://a.example/b");
        QTest::newRow("a question, no address") << QStringLiteral("Delete this file? It is gone then.#1") << QStringLiteral("Delete this file? It is gone then.#1");
    }
    void addressesAreShownWithoutTheirQuery()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        MessageHolder holder;
        MessageBox box;
        box.setMessage(holder.post(text, MessageStatus::error));
        QCOMPARE(box.textLabel()->text(), shown);
        // Only the label is shortened; the message keeps its full text.
        QCOMPARE(*box.message()->text, text);
    }

    void countdownClearsTheMessageAfterFiveSeconds()
    {
        MessageHolder holder;
        MessageBox box;
        box.setMessage(holder.post(QStringLiteral("Saved"), MessageStatus::tips));
        box.show();
        auto *button = box.actionButton();
        // About a second after showing, the count drops from 5 to 4.
        QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("OK (4)"), 1500);
        QTRY_COMPARE_WITH_TIMEOUT(holder.cleared, 1, 5000);
        QCOMPARE(button->remainingSeconds(), 0);
        QVERIFY(!holder.message);
        // Waiting past the end shows that the countdown does not fire the action again.
        QTest::qWait(1200);
        QCOMPARE(holder.cleared, 1); // the action runs once
    }

    void tapClearsAtOnce()
    {
        MessageHolder holder;
        MessageBox box;
        box.setMessage(holder.post(QStringLiteral("Saved"), MessageStatus::tips));
        box.show();
        QTest::mouseClick(box.actionButton(), Qt::LeftButton);
        QCOMPARE(holder.cleared, 1);
        // The slot is now empty, so the box hides and drops its button.
        box.setMessage(holder.message); // the view model rebuilds: the box is gone
        QVERIFY(!box.isVisible());
        QVERIFY(!box.actionButton());
    }

    void sameMessageKeepsItsCountdown()
    {
        MessageHolder holder;
        MessageBox box;
        box.setMessage(holder.post(QStringLiteral("Saved"), MessageStatus::tips));
        box.show();
        QTRY_COMPARE_WITH_TIMEOUT(box.actionButton()->text(), QStringLiteral("OK (4)"), 1500);
        // Handing over the same message again keeps the running countdown instead of restarting it
        // at 5.
        box.setMessage(holder.message);
        QCOMPARE(box.actionButton()->text(), QStringLiteral("OK (4)"));
    }

    void plainMessageWithoutTextShowsOnlyTheIcon_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("absent") << std::optional<QString>();
        QTest::newRow("empty") << std::optional<QString>(QString());
    }

    void plainMessageWithoutTextShowsOnlyTheIcon()
    {
        QFETCH(std::optional<QString>, text);
        MessageBox box;
        // A plain Message has no action, so no button; with absent or empty text there is no label
        // either, only the icon.
        box.setMessage(std::make_shared<Message>(text, MessageStatus::warning));
        box.show();
        QVERIFY(box.icon());
        QVERIFY(!box.textLabel());
        QVERIFY(!box.actionButton());
    }

    void storagePermission_data()
    {
        QTest::addColumn<PermissionStatus>("answer");
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << PermissionStatus::granted << true;
        QTest::newRow("denied") << PermissionStatus::denied << false;
        QTest::newRow("permanently denied") << PermissionStatus::permanentlyDenied << false;
    }

    void storagePermission()
    {
        QFETCH(PermissionStatus, answer);
        QFETCH(bool, granted);
        auto permissions = std::make_shared<FakePermissions>();
        permissions->answer = answer;
        int deniedRuns = 0;
        // The callback runs only when permission is refused, once for either kind of denial, and
        // each case makes exactly one request.
        QCOMPARE(runTask(PermissionsService(permissions).requestPermission([&] { ++deniedRuns; })), granted);
        QCOMPARE(permissions->requests, 1);
        QCOMPARE(deniedRuns, granted ? 0 : 1);
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_message_box.moc"

// The chat panel offscreen: the conversation with a message that was not delivered and one holding
// markup, the unread list, the room selection with its broadcast input, and the hall's blink strip.
// The clients have no link here, so every message sent ends not delivered.

#include "chat_client.h"
#include "nv_async/completion.h"
#include "support/screenshot.h"
#include "ui/chat_room/chat_input_row.h"
#include "ui/chat_room/chat_panel.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

const QString srr = QStringLiteral("Speaker Ready Room");
const QString markup = QStringLiteral("<b>Hall B</b> &amp; <img src=x> late");

QList<SessionVenue> threeHalls()
{
    return {venueOf(QStringLiteral("Hall A")), venueOf(QStringLiteral("Hall B")), venueOf(QStringLiteral("Hall C"))};
}

Chat received(const QString &id, const QString &from, const QString &to, const QString &content, int secondsAgo)
{
    Chat chat;
    chat.id = id;
    chat.from = from;
    chat.destinations = {to};
    chat.content = content;
    chat.created = QDateTime::currentDateTime().addSecs(-secondsAgo);
    chat.receiveTime = chat.created;
    return chat;
}

// The panel, shown at the sidebar's size once what it shows has been read.
std::unique_ptr<ChatPanel> panelFor(ChatClient &client)
{
    auto panel = std::make_unique<ChatPanel>(client.model);
    panel->resize(260, 520);
    panel->show();
    waitUntil([&] { return client.model->shown().loaded; });
    QCoreApplication::processEvents();
    return panel;
}

// The client's store, with its reads held until the test lets each one go.
class HeldChatStore : public Repo<Chat, ChatQuery> {
public:
    explicit HeldChatStore(std::shared_ptr<Repo<Chat, ChatQuery>> store)
        : _store(std::move(store))
    {
    }

    int waiting = 0;

    // Lets the reads waiting now go on; later ones wait again.
    void releaseOne() { std::exchange(_gate, std::make_shared<Completion<bool>>())->complete(true); }

    QCoro::Task<std::vector<Chat>> fetchAll(ChatQuery query) override
    {
        const auto gate = _gate;
        ++waiting;
        co_await *gate;
        --waiting;
        const auto store = _store;
        co_return co_await store->fetchAll(query);
    }
    QCoro::Task<Chat> fetchOne(std::optional<ChatQuery> query, QString key) override { return _store->fetchOne(std::move(query), std::move(key)); }
    QCoro::Task<std::vector<Chat>> saveAll(std::vector<Chat> records) override { return _store->saveAll(std::move(records)); }
    QCoro::Task<int> count(ChatQuery query) override { return _store->count(std::move(query)); }

private:
    std::shared_ptr<Repo<Chat, ChatQuery>> _store;
    std::shared_ptr<Completion<bool>> _gate = std::make_shared<Completion<bool>>();
};

template<typename T>
QList<T *> visible(QWidget *root, const QString &name)
{
    QList<T *> found;
    for (auto *widget : root->findChildren<T *>(name))
        if (widget->isVisibleTo(root))
            found << widget;
    return found;
}

} // namespace

class TestChatScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void conversationShowsTextAsTypedAndOffersTheResend()
    {
        ChatClient hall(std::nullopt, venueOf(QStringLiteral("Hall A")), threeHalls());
        runTask(hall.model->toChatRoomPage(srr));
        runTask(hall.store->saveAll({received(QStringLiteral("r1"), srr, QStringLiteral("Hall A"), QStringLiteral("Is the speaker of 10:30 here?"), 120)}));
        runTask(hall.model->sendChat(markup));
        const auto panel = panelFor(hall);
        QVERIFY(waitUntil([&] { return visible<QLabel>(panel.get(), QStringLiteral("chatBubble")).size() == 2; }));
        const auto bubbles = visible<QLabel>(panel.get(), QStringLiteral("chatBubble"));
        QCOMPARE(bubbles.last()->text(), markup); // the newest at the bottom, literally
        QCOMPARE(bubbles.last()->textFormat(), Qt::PlainText);
        QCOMPARE(visible<QToolButton>(panel.get(), QStringLiteral("resendButton")).size(), 1);
        // A hall's title row has the strip and no buttons.
        QVERIFY(visible<QPushButton>(panel.get(), QStringLiteral("srrMessageButton")).isEmpty());
        QVERIFY(!visible<QFrame>(panel.get(), QStringLiteral("blinkStrip")).isEmpty());
        saveScreenshot(panel.get(), QStringLiteral("chat_conversation"));

        // An empty input sends nothing; Enter sends what was typed.
        auto *input = panel->findChild<QPlainTextEdit *>(QStringLiteral("chatInput"));
        QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("chatSend")), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(hall.all().size(), 2);
        QTest::keyClicks(input, QStringLiteral("on my way"));
        QCOMPARE(hall.model->chatInput(), QStringLiteral("on my way"));
        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return hall.all().size() == 3; }));
        QVERIFY(waitUntil([&] { return input->toPlainText().isEmpty(); }));

        // The re-send is offered again when it fails again, under the same id.
        QVERIFY(waitUntil([&] { return visible<QToolButton>(panel.get(), QStringLiteral("resendButton")).size() == 2; }));
        const auto failed = [&] {
            for (const auto &chat : hall.all())
                if (chat.content == markup)
                    return chat;
            return Chat();
        };
        const auto firstSettled = *failed().read;
        QTest::qWait(5);
        QTest::mouseClick(visible<QToolButton>(panel.get(), QStringLiteral("resendButton")).first(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return failed().read > firstSettled && failed().success == false; }));
        QCOMPARE(hall.all().size(), 3);
    }

    // While a conversation is read from the store its place shows the spinner, never the messages
    // of the conversation shown before.
    void aConversationShowsTheSpinnerWhileItLoads()
    {
        ChatClient readyRoom(std::nullopt, std::nullopt, threeHalls());
        runTask(readyRoom.store->saveAll({received(QStringLiteral("a1"), QStringLiteral("Hall A"), srr, QStringLiteral("from Hall A"), 60),
                                          received(QStringLiteral("b1"), QStringLiteral("Hall B"), srr, QStringLiteral("from Hall B"), 30)}));
        auto held = std::make_shared<HeldChatStore>(readyRoom.store);
        auto model = std::make_shared<ChatRoomViewMdl>(ChatRoomViewMdl::Services{
            .chatService = held, .mainLink = readyRoom.link, .eventBus = readyRoom.bus, .stavo = {}, .setErrorMessage = {}});
        model->setChatRooms(threeHalls());
        model->setChatWithRoom(QStringLiteral("Hall A"));
        model->setChatRoomPage(ChatRoomPage::chatRoom);
        ChatPanel panel(model);
        panel.resize(260, 520);
        panel.show();
        const auto spinner = [&] { return visible<QWidget>(&panel, QStringLiteral("chatLoading")).size() == 1; };
        const auto bubbles = [&] {
            QStringList texts;
            for (auto *bubble : visible<QLabel>(&panel, QStringLiteral("chatBubble")))
                texts << bubble->text();
            return texts;
        };
        // The first reading of the conversation.
        QVERIFY(waitUntil([&] { return held->waiting > 0; }));
        QCoreApplication::processEvents();
        QVERIFY(spinner());
        QVERIFY(visible<QWidget>(&panel, QStringLiteral("chatMessageList")).isEmpty());
        saveScreenshot(&panel, QStringLiteral("chat_loading"));
        held->releaseOne();
        QVERIFY(waitUntil([&] { return bubbles() == QStringList{QStringLiteral("from Hall A")}; }));
        QVERIFY(!spinner());

        // Another room's conversation: the spinner under its header until it is read.
        auto opening = model->toChatRoomPage(QStringLiteral("Hall B"));
        QVERIFY(waitUntil([&] { return held->waiting > 0; }));
        held->releaseOne(); // its unread messages, marked read
        QVERIFY(waitUntil([&] { return held->waiting > 0 && model->chatWithRoom() == QStringLiteral("Hall B"); }));
        QCoreApplication::processEvents();
        QCOMPARE(visible<QLabel>(&panel, QStringLiteral("chatHeader")).first()->text(), QStringLiteral("Chat to Hall B"));
        QVERIFY(spinner());
        QVERIFY(bubbles().isEmpty());
        held->releaseOne();
        runTask(std::move(opening));
        QVERIFY(waitUntil([&] { return bubbles() == QStringList{QStringLiteral("from Hall B")}; }));
        QVERIFY(!spinner());
        saveScreenshot(&panel, QStringLiteral("chat_loaded"));
    }

    void theStripBlinksWhenTheOtherRoomWrites()
    {
        ChatClient hall(std::nullopt, venueOf(QStringLiteral("Hall A")), threeHalls());
        runTask(hall.model->toChatRoomPage(srr));
        const auto panel = panelFor(hall);
        auto *strip = panel->findChild<QFrame *>(QStringLiteral("blinkStrip"));
        QCOMPARE(strip->property("blinkOn").toBool(), false);
        runTask(hall.model->processSaveChatMessage(SaveChatMessage{{received(QStringLiteral("r2"), srr, QStringLiteral("Hall A"), QStringLiteral("new"), 0)}, {}}));
        QVERIFY(waitUntil([&] { return strip->property("blinkOn").toBool(); }));
        QVERIFY(waitUntil([&] { return !strip->property("blinkOn").toBool(); }, 2500)); // odd tick
    }

    void unreadListHasACardPerMessage()
    {
        ChatClient readyRoom(std::nullopt, std::nullopt, threeHalls());
        std::vector<Chat> incoming;
        for (int i = 0; i < 3; ++i)
            incoming.push_back(received(QStringLiteral("b%1").arg(i), QStringLiteral("Hall B"), srr, QStringLiteral("Hall B message %1").arg(i), 60 - i));
        incoming.push_back(received(QStringLiteral("z"), QStringLiteral("Hall Z"), srr, markup, 10));
        runTask(readyRoom.store->saveAll(incoming));
        const auto panel = panelFor(readyRoom);
        QVERIFY(panel->pageKind() == ChatRoomPage::unreadMessageList);
        QVERIFY(waitUntil([&] { return visible<QLabel>(panel.get(), QStringLiteral("unreadRoom")).size() == 4; }));
        QStringList rooms;
        for (auto *label : visible<QLabel>(panel.get(), QStringLiteral("unreadRoom")))
            rooms << label->text();
        QCOMPARE(rooms, (QStringList{QStringLiteral("-1(1)"), QStringLiteral("1(3)"), QStringLiteral("1(3)"), QStringLiteral("1(3)")}));
        QCOMPARE(visible<QLabel>(panel.get(), QStringLiteral("unreadContent")).first()->text(), markup);
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("chatHeader"))->text(), QStringLiteral("SRR Message (4)"));
        saveScreenshot(panel.get(), QStringLiteral("chat_unread"));

        // A card opens the conversation, which reads it.
        QTest::mouseClick(visible<QFrame>(panel.get(), QStringLiteral("unreadCard")).last(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return panel->pageKind() == ChatRoomPage::chatRoom; }));
        QCOMPARE(runTask(readyRoom.model->getUnreadChatCount(QStringLiteral("Hall B"))), 0);
        QVERIFY(waitUntil([&] { return visible<QPushButton>(panel.get(), QStringLiteral("srrMessageButton")).value(0)
                                           && visible<QPushButton>(panel.get(), QStringLiteral("srrMessageButton")).first()->text() == QStringLiteral("SRR message (1)"); }));
        saveScreenshot(panel.get(), QStringLiteral("chat_ready_room_conversation"));
        QCOMPARE(visible<QLabel>(panel.get(), QStringLiteral("chatHeader")).first()->text(), QStringLiteral("Chat to Hall B"));
    }

    void broadcastPageSelectsAndSends()
    {
        ChatClient readyRoom(std::nullopt, std::nullopt, threeHalls());
        runTask(readyRoom.store->saveAll({received(QStringLiteral("c1"), QStringLiteral("Hall C"), srr, QStringLiteral("c"), 5)}));
        readyRoom.model->toBroadcastChatPage();
        const auto panel = panelFor(readyRoom);
        QVERIFY(panel->pageKind() == ChatRoomPage::selectChatRoom);
        // New rows show from the event loop: a list is complete once every room has one.
        const auto checks = [&] { return visible<QCheckBox>(panel.get(), QStringLiteral("roomCheck")); };
        const auto ticks = [&] {
            QList<bool> ticked;
            for (auto *check : checks())
                ticked << check->isChecked();
            return ticked.size() == 3 ? ticked : QList<bool>();
        };
        QVERIFY(waitUntil([&] { return ticks() == QList<bool>{true, true, true}; }));
        auto *reverse = panel->findChild<QPushButton *>(QStringLiteral("reverseButton"));
        QVERIFY(!reverse->isVisibleTo(panel.get()));
        QStringList counts;
        for (auto *label : visible<QLabel>(panel.get(), QStringLiteral("roomUnread")))
            counts << label->text();
        QCOMPARE(counts, (QStringList{QStringLiteral("(0)"), QStringLiteral("(0)"), QStringLiteral("(1)")}));
        QCOMPARE(visible<QLabel>(panel.get(), QStringLiteral("chatHeader")).first()->text(), QStringLiteral("Broadcast to rooms (3)"));

        QTest::mouseClick(checks().first(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return reverse->isVisibleTo(panel.get()) && ticks() == QList<bool>{false, true, true}; }));
        saveScreenshot(panel.get(), QStringLiteral("chat_broadcast"));
        QTest::mouseClick(reverse, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return ticks() == QList<bool>{true, false, false}; }));
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("clearButton")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !reverse->isVisibleTo(panel.get()) && ticks() == QList<bool>{false, false, false}; }));
        QVERIFY(readyRoom.model->selectedRooms().isEmpty());

        // A screen reader ticks and unticks through the accessibility action, not a click.
        const auto toggle = [&](int row) {
            QAccessible::queryAccessibleInterface(checks().at(row))->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        };
        toggle(2);
        QVERIFY(waitUntil([&] { return readyRoom.model->selectedRooms() == QStringList{QStringLiteral("Hall C")} && ticks() == QList<bool>{false, false, true}; }));
        toggle(2);
        QVERIFY(waitUntil([&] { return readyRoom.model->selectedRooms().isEmpty() && ticks() == QList<bool>{false, false, false}; }));

        // The broadcast input sends an empty text too, to the ticked rooms.
        QTest::mouseClick(checks().at(1), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return readyRoom.model->selectedRooms() == QStringList{QStringLiteral("Hall B")}; }));
        QTest::keyClick(panel->findChild<QPlainTextEdit *>(QStringLiteral("chatInput")), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return readyRoom.lastSent().has_value(); }));
        QCOMPARE(readyRoom.lastSent()->content, std::optional<QString>(QString()));
        QCOMPARE(readyRoom.lastSent()->destinations, QStringList{QStringLiteral("Hall B")});
    }
};

QTEST_MAIN(TestChatScreens)
#include "tst_chat_screens.moc"

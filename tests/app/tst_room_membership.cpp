// The rooms of the main and timer links against the development servers' socket.io servers, read
// back from the servers: a venue's room on both links or the Speaker Ready Room on the main one,
// joined again after a reconnection and on a main link made anew, left when the owner goes.

#include "core/session_room/room_membership.h"
#include "core/session_room/session_room_links.h"
#include "dev_servers_test.h"
#include "nv_event_bus/event_bus.h"
#include "session_room_fixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int linkWaitMs = 15000;
const QString srr = QStringLiteral("Speaker Ready Room");
const QString hallA = QStringLiteral("Hall A");

// The timer link as the session room opens it, and the membership of both links, following them.
struct Rooms {
    std::shared_ptr<SessionRoomLinks> links;
    std::shared_ptr<RoomMembership> membership;

    Rooms()
    {
        const auto config = locate<AppConfigService>();
        const SocketHelper::DeviceUUIDSource device = [config] { return config->deviceUUID(); };
        links = std::make_shared<SessionRoomLinks>(device, locate<AuthHelper>());
        membership = std::make_shared<RoomMembership>(SessionRoom::mainLink(), links->timer(), locate<EventBus>(), device);
        QObject::connect(links.get(), &SessionRoomLinks::timerConnected, membership.get(), &RoomMembership::timerLinkConnected);
        runTask(links->open(locate<Stavo>(), std::nullopt), 10000);
        membership->follow();
    }
    bool timerConnected() const { return links->timer()->socket && links->timer()->socket->isConnected(); }
};

} // namespace

class TestRoomMembership : public DevServersTest {
    Q_OBJECT

private Q_SLOTS:

    void roomsFollowTheChoices()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2000"));
        Rooms rooms;
        QTRY_VERIFY_WITH_TIMEOUT(rooms.timerConnected(), linkWaitMs);
        const auto room03 = QStringLiteral("Room 03");
        const auto &membership = *rooms.membership;

        rooms.membership->joinRoom(srr);
        QTRY_COMPARE(room.members("main", srr), 1);
        QCOMPARE(membership.mainRoom(), std::optional(srr));
        QVERIFY(!membership.timerRoom());

        rooms.membership->joinVenue(room03);
        QTRY_VERIFY(room.members("main", room03) == 1 && room.members("timer", room03) == 1);
        QTRY_COMPARE(room.members("main", srr), 0);
        QTRY_COMPARE(rooms.links->timer()->joinedRooms, QStringList{room03});
        QCOMPARE(membership.timerRoom(), std::optional(room03));

        // The same venue again (another date): still its room on both links, once.
        rooms.membership->joinVenue(room03);
        QTRY_COMPARE(rooms.links->timer()->joinedRooms, QStringList{room03});
        QTRY_COMPARE(SessionRoom::mainLink()->joinedRooms, QStringList{room03});
        QCOMPARE(room.members("main", room03), 1);
        QCOMPARE(room.members("timer", room03), 1);
        QCOMPARE(room.members("main", srr), 0);

        // Another room: the Speaker Ready Room again; the timer link in no room.
        rooms.membership->joinRoom(srr);
        QTRY_VERIFY(room.members("main", srr) == 1 && room.members("main", room03) == 0);
        QTRY_COMPARE(room.members("timer", room03), 0);
        QVERIFY(!membership.timerRoom());

        // Leaving both links' rooms, then the main link's room alone.
        rooms.membership->joinVenue(room03);
        QTRY_VERIFY(room.members("main", room03) == 1 && room.members("timer", room03) == 1);
        rooms.membership->leaveRooms();
        rooms.membership->joinMainRoom(srr);
        QTRY_VERIFY(room.members("main", srr) == 1 && room.members("main", room03) == 0);
        QTRY_COMPARE(room.members("timer", room03), 0);
        QTRY_COMPARE(SessionRoom::mainLink()->joinedRooms, QStringList{srr});
        rooms.membership->leave();
    }

    // A reconnection of both links, and a main link made anew (the top bar's refresh): the rooms
    // are joined again, once, and the owner hears of it.
    void roomsAreJoinedAgain_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("after a reconnection") << QStringLiteral("reconnection");
        QTest::newRow("on a new main link") << QStringLiteral("new link");
    }
    void roomsAreJoinedAgain()
    {
        QFETCH(QString, event);
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        Rooms rooms;
        QTRY_VERIFY_WITH_TIMEOUT(rooms.timerConnected(), linkWaitMs);
        QSignalSpy connected(rooms.membership.get(), &RoomMembership::mainLinkConnected);
        rooms.membership->joinVenue(hallA);
        QTRY_VERIFY(room.members("main", hallA) == 1 && room.members("timer", hallA) == 1);

        if (event == QStringLiteral("reconnection"))
            _servers->admin("sockets/drop");
        else
            runTask(HeaderHelper::initSocketAndStatusBar(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!connected.isEmpty(), linkWaitMs);
        QTRY_VERIFY2_WITH_TIMEOUT(room.members("main", hallA) == 1 && room.members("timer", hallA) == 1, room.rooms().dump().c_str(), linkWaitMs);
        QTRY_COMPARE(SessionRoom::mainLink()->joinedRooms, QStringList{hallA});
        QTRY_COMPARE(rooms.links->timer()->joinedRooms, QStringList{hallA});
        QCOMPARE(SessionRoom::roomHandlers(), 1);
        QCOMPARE(connected.size(), 1);
        rooms.membership->leave();
    }

    void leavingLeavesTheRoomsForGood()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        Rooms rooms;
        QTRY_VERIFY_WITH_TIMEOUT(rooms.timerConnected(), linkWaitMs);
        rooms.membership->follow(); // twice: still one handler
        QCOMPARE(SessionRoom::roomHandlers(), 1);
        rooms.membership->joinVenue(hallA);
        QTRY_VERIFY(room.members("main", hallA) == 1 && room.members("timer", hallA) == 1);

        rooms.membership->leave();
        QTRY_VERIFY(room.members("main", hallA) == 0 && room.members("timer", hallA) == 0);
        QCOMPARE(SessionRoom::roomHandlers(), 0);
        // Neither a reconnection nor a new main link joins them again.
        // A join of a room of the test's own, sent after them on each link, is answered after any
        // join they would have sent.
        const auto probe = [&](const QString &name) {
            SessionRoom::mainLink()->roomJoin({name});
            rooms.links->timer()->roomJoin({name});
            return QTest::qWaitFor([&] { return room.members("main", name) == 1 && room.members("timer", name) == 1; }, linkWaitMs);
        };
        _servers->admin("sockets/drop");
        QTRY_VERIFY_WITH_TIMEOUT(SessionRoom::mainLink()->socket->isConnected() && rooms.timerConnected(), linkWaitMs);
        QVERIFY(probe(QStringLiteral("after the reconnection")));
        runTask(HeaderHelper::initSocketAndStatusBar(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(SessionRoom::mainLink()->socket->isConnected(), linkWaitMs);
        QVERIFY(probe(QStringLiteral("after the new link")));
        QCOMPARE(room.members("main", hallA), 0);
        QCOMPARE(room.members("timer", hallA), 0);
    }
};

QTEST_MAIN(TestRoomMembership)
#include "tst_room_membership.moc"

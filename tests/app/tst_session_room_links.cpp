// The session room's timer and panel links against the development servers: opened from the
// event's configuration with the operator's token, the panel link only with a kiosk address, and
// closed by their owner.

#include "core/session_room/session_room_links.h"
#include "dev_servers_test.h"
#include "session_room_fixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int linkWaitMs = 15000;

std::shared_ptr<SessionRoomLinks> newLinks()
{
    const auto config = locate<AppConfigService>();
    return std::make_shared<SessionRoomLinks>([config] { return config->deviceUUID(); }, locate<AuthHelper>());
}

bool isOpen(const SocketHelper &link)
{
    return link.socket && link.socket->isConnected();
}

} // namespace

class TestSessionRoomLinks : public DevServersTest {
    Q_OBJECT

private Q_SLOTS:

    void theTimerAndPanelLinksOpen()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto links = newLinks();
        QSignalSpy connected(links.get(), &SessionRoomLinks::timerConnected);
        QSignalSpy disconnected(links.get(), &SessionRoomLinks::timerDisconnected);
        runTask(links->open(locate<Stavo>(), locate<AppConfigService>()->kioskSocketUrl()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(*links->timer()), linkWaitMs);
        QCOMPARE(connected.size(), 1);
        // The kiosk link: the main socket address with the kiosk namespace, by default.
        QCOMPARE(links->panel()->url, std::optional(_servers->address("mainSocket") + QStringLiteral("/com.norvake.kiosk")));
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(*links->panel()), linkWaitMs);

        // A lost timer link is announced, and so is its return.
        _servers->admin("sockets/drop");
        QTRY_VERIFY_WITH_TIMEOUT(!disconnected.isEmpty(), linkWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(connected.size() == 2 && isOpen(*links->timer()) && isOpen(*links->panel()), linkWaitMs);

        // Closing the timer link leaves the panel link alone.
        links->closeTimer();
        QVERIFY(!links->timer()->socket);
        QVERIFY(links->panel()->socket);
    }

    void withoutAKioskAddressThereIsNoPanelLink()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        const auto links = newLinks();
        runTask(links->open(locate<Stavo>(), std::nullopt), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(*links->timer()), linkWaitMs);
        QVERIFY(!links->panel()->socket);
    }

    void withoutATimerAddressOpeningFails()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        locate<Stavo>()->endpoint->timerSocketUrl.reset();
        const auto links = newLinks();
        QString failure;
        try {
            runTask(links->open(locate<Stavo>(), locate<AppConfigService>()->kioskSocketUrl()), 10000);
        } catch (...) {
            failure = exceptionText(std::current_exception());
        }
        QCOMPARE(failure, QStringLiteral("Exception: SocketHelper.connect: socket is null"));
        QVERIFY(!links->panel()->socket);
    }

    // An owner whose start-up never ended lets go of the links: both close.
    void theLinksCloseWithTheirOwner()
    {
        SessionRoom room(*_servers, QStringLiteral("DEMO2026"));
        auto links = newLinks();
        runTask(links->open(locate<Stavo>(), locate<AppConfigService>()->kioskSocketUrl()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(isOpen(*links->timer()) && isOpen(*links->panel()), linkWaitMs);
        const auto timer = links->timer();
        const auto panel = links->panel();
        links.reset();
        QVERIFY(!timer->socket);
        QVERIFY(!panel->socket);
    }
};

QTEST_MAIN(TestSessionRoomLinks)
#include "tst_session_room_links.moc"

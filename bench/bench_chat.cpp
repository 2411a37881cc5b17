// Room chat against the development servers' real socket.io server, a hall and the Speaker Ready
// Room as two clients in this process (each with its own link and store):
// - send: 1,000 messages from the hall to the Speaker Ready Room, each waiting for its
//   acknowledgement, through the chat model (stored, sent, marked) against the same count of bare
//   acknowledged notifications of the same message through the hall's socket link, in alternating
//   rounds; the ratio of the medians (goal: at most 1.5). The ready room stores what arrives in
//   both.
// - roundtrip: 200 messages from a hall, each timed from the send until the ready room's
//   conversation panel (offscreen) has rendered it; median and 95th percentile.
// `bench_chat [send|roundtrip|all]`, all by default.

#include "app/chat_client.h"
#include "core/utilities/chat_delivery.h"
#include "nv_async/unawaited.h"
#include "support/dev_servers.h"
#include "ui/chat_room/chat_panel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTextStream>

#include <algorithm>

Q_LOGGING_CATEGORY(lcBenchChat, "bench_chat")

namespace {

constexpr int messages = 1000;
constexpr int rounds = 9;
constexpr int roundTrips = 200;
const QString srr = QStringLiteral("Speaker Ready Room");

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile95(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(values.size() * 0.95))];
}

// Messages through the chat model, one after the other; milliseconds.
double chatRound(ChatClient &hall)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < messages; ++i) {
        unawaited(hall.model->sendChat(QStringLiteral("message %1").arg(i)), lcBenchChat);
        waitUntil([] { return ChatDelivery::inFlight().isEmpty(); }, 20000);
    }
    return clock.nsecsElapsed() / 1e6;
}

// The same messages as bare acknowledged notifications through the hall's link; milliseconds.
double bareRound(ChatClient &hall, int round)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < messages; ++i) {
        const auto created = QDateTime::currentMSecsSinceEpoch();
        Json message{{"id", QStringLiteral("bare-%1-%2").arg(round).arg(i).toStdString()}, {"from", "Hall A"}, {"content", QStringLiteral("message %1").arg(i).toStdString()},
                     {"destinations", Json::array({srr.toStdString()})}, {"created", created}, {"read", nullptr}, {"success", nullptr}, {"receiveTime", nullptr}};
        SocketNotificationPayload notification;
        notification.payload = Json::array({message});
        notification.socketEvent = ChatRoomViewMdl::chatEvent;
        bool acknowledged = false;
        hall.link->notification(std::move(notification), [&acknowledged](const SocketApiResponse &) { acknowledged = true; });
        waitUntil([&] { return acknowledged; }, 20000);
    }
    return clock.nsecsElapsed() / 1e6;
}

void send(const ServerLink &address, QTextStream &out)
{
    const QList<SessionVenue> rooms{venueOf(QStringLiteral("Hall A"))};
    ChatClient hall(address, venueOf(QStringLiteral("Hall A")), rooms);
    ChatClient readyRoom(address, std::nullopt, rooms);
    waitUntil([&] { return hall.joined() && readyRoom.joined(); }, 10000);
    std::vector<double> chat;
    std::vector<double> bare;
    chatRound(hall); // warm-up of both paths
    bareRound(hall, -1);
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            chat.push_back(chatRound(hall));
            bare.push_back(bareRound(hall, round));
        } else {
            bare.push_back(bareRound(hall, round));
            chat.push_back(chatRound(hall));
        }
    }
    const double ours = median(chat);
    const double baseline = median(bare);
    out << messages << " messages hall -> Speaker Ready Room, each acknowledged, " << rounds << " alternating rounds (medians)\n"
        << "  bare notifications (SocketHelper): " << QString::number(baseline, 'f', 1) << " ms\n"
        << "  sendChat with the store:           " << QString::number(ours, 'f', 1) << " ms\n"
        << "  ratio: " << QString::number(ours / baseline, 'f', 2) << " (goal: at most 1.5)\n"
        << "  delivered " << hall.own(true) << ", not delivered " << hall.own(false) << ", pending " << hall.own(std::nullopt) << "\n";
    out.flush();
}

void roundTrip(const ServerLink &address, QTextStream &out)
{
    const QList<SessionVenue> rooms{venueOf(QStringLiteral("Hall B"))};
    ChatClient hall(address, venueOf(QStringLiteral("Hall B")), rooms);
    ChatClient readyRoom(address, std::nullopt, rooms);
    waitUntil([&] { return hall.joined() && readyRoom.joined(); }, 10000);
    runTask(readyRoom.model->toChatRoomPage(QStringLiteral("Hall B")));
    ChatPanel panel(readyRoom.model);
    panel.resize(260, 520);
    panel.show();
    QString expected;
    bool shown = false;
    // Connected after the panel: it runs once the panel has rendered the notification.
    QObject::connect(readyRoom.model.get(), &BaseViewMdl::notified, &panel, [&] {
        const auto &conversation = readyRoom.model->shown().conversation;
        if (!conversation.isEmpty() && conversation.first().content == expected)
            shown = true;
    });
    std::vector<double> times;
    for (int i = 0; i < roundTrips; ++i) {
        expected = QStringLiteral("round trip %1").arg(i);
        shown = false;
        QElapsedTimer clock;
        clock.start();
        unawaited(hall.model->sendChat(expected), lcBenchChat);
        waitUntil([&] { return shown; }, 20000);
        if (shown)
            times.push_back(clock.nsecsElapsed() / 1e6);
        waitUntil([] { return ChatDelivery::inFlight().isEmpty(); }, 20000);
    }
    out << roundTrips << " messages hall -> Speaker Ready Room screen (conversation panel rendered): " << times.size() << " arrived; median "
        << QString::number(median(times), 'f', 2) << " ms, 95th percentile " << QString::number(percentile95(times), 'f', 2) << " ms\n";
    out.flush();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // One developer log line per request and per message; the chat is measured, not the log.
    QLoggingCategory::setFilterRules(QStringLiteral("SocketHelper.info=false\nSocketHelper.debug=false\nChatRoomViewMdl.info=false\nChatRoomViewMdl.debug=false\nChatHelper.debug=false"));
    const auto mode = app.arguments().value(1, QStringLiteral("all"));
    DevServers servers;
    QTextStream out(stdout);
    if (!servers.ready()) {
        out << "bench_chat: the development servers did not start\n";
        return 1;
    }
    const auto address = servers.link("mainSocket");
    if (mode == QLatin1String("send") || mode == QLatin1String("all"))
        send(address, out);
    if (mode == QLatin1String("roundtrip") || mode == QLatin1String("all"))
        roundTrip(address, out);
    return 0;
}

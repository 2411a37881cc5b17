// 1,000 sequential authenticated GETs of a small envelope over loopback through NetworkClient (token
// step and an extra request step included) against the same GETs with a bare QNetworkAccessManager,
// in the same run, against the same small in-process server.

#include "bench_timing.h"
#include "nv_network_client/network_client.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QUrlQuery>

namespace {

constexpr int requests = 1000;
const QByteArray envelope = R"({"data":[{"id":"a","name":"Hall A"}],"total":1})";

// Answers every request on a kept-alive connection with the same small envelope.
class EnvelopeServer {
public:
    EnvelopeServer()
    {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
            while (auto *socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    auto &pending = *socket;
                    static thread_local QHash<QTcpSocket *, QByteArray> buffers;
                    auto &buffer = buffers[&pending];
                    buffer += socket->readAll();
                    while (buffer.contains("\r\n\r\n")) {
                        buffer.remove(0, buffer.indexOf("\r\n\r\n") + 4);
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                      + QByteArray::number(envelope.size()) + "\r\n\r\n" + envelope);
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/api/sessions").arg(_server.serverPort()); }

private:
    QTcpServer _server;
};

struct FixedToken : AccessTokenSource {
    QCoro::Task<QString> getAccessToken() override { co_return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.e30.c2ln"); }
    QCoro::Task<QString> renew() override { co_return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.e30.c2ln"); }
};

struct AlwaysConnected : ConnectivityPlugin {
    bool isConnected() const override { return true; }
};

template<typename F>
void run(F &&task)
{
    bool done = false;
    auto wrapper = [&]() -> QCoro::Task<> {
        co_await task();
        done = true;
    };
    auto running = wrapper();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    EnvelopeServer server;
    const auto url = server.url();
    size_t sink = 0;

    QNetworkAccessManager bare;
    const auto bareRound = [&] {
        run([&]() -> QCoro::Task<> {
            for (int i = 0; i < requests; ++i) {
                QUrl address(url);
                address.setQuery(QStringLiteral("eventShortCode=DEMO2026&tenantCode=NVK"));
                QNetworkRequest request(address);
                request.setRawHeader("Authorization", "Bearer eyJhbGciOiJIUzI1NiJ9.e30.c2ln");
                request.setRawHeader("X-Nv-Provider", "Norvake");
                std::unique_ptr<QNetworkReply> reply(bare.get(request));
                co_await qCoro(reply.get()).waitForFinished();
                sink += static_cast<size_t>(reply->readAll().size());
            }
        });
    };

    NetworkClient client(std::make_shared<AlwaysConnected>(), std::make_shared<FixedToken>(), nullptr,
                         {[](QUrl &address, QNetworkRequest &) {
                             QUrlQuery query(address);
                             query.addQueryItem(QStringLiteral("tenantCode"), QStringLiteral("NVK"));
                             address.setQuery(query);
                         }});
    const auto clientRound = [&] {
        run([&]() -> QCoro::Task<> {
            for (int i = 0; i < requests; ++i) {
                RequestOptions options;
                options.queryParameters = {{QStringLiteral("eventShortCode"), QStringLiteral("DEMO2026")}};
                options.tokenPrefix = QStringLiteral("Bearer ");
                options.headers = {{"X-Nv-Provider", "Norvake"}};
                const auto response = co_await client.request(url, std::move(options));
                sink += response.data.size();
            }
        });
    };

    // Rounds alternate, so that a drift of the machine's speed weighs on both sides alike.
    std::vector<double> bareTimes, clientTimes;
    for (int round = 0; round < 9; ++round) {
        bareTimes.push_back(medianMs(1, bareRound));
        clientTimes.push_back(medianMs(1, clientRound));
    }
    std::sort(bareTimes.begin(), bareTimes.end());
    std::sort(clientTimes.begin(), clientTimes.end());
    const double baseline = bareTimes[bareTimes.size() / 2];
    const double throughClient = clientTimes[clientTimes.size() / 2];

    QTextStream(stdout) << requests << " sequential authenticated GETs over loopback\n"
                        << "  bare QNetworkAccessManager: " << QString::number(baseline, 'f', 1) << " ms\n"
                        << "  NetworkClient:              " << QString::number(throughClient, 'f', 1) << " ms\n"
                        << "  ratio: " << QString::number(throughClient / baseline, 'f', 2) << " (goal: at most 1.2)\n";
    return sink == 0;
}

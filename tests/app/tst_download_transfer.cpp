// One download against scripted stores on loopback (plain and TLS): what goes out, how each kind
// of answer ends it (a copy byte for byte, or no file at all), and how many run at once.

#include "core/utilities/download_file_helper.h"
#include "core/utilities/mime_helper.h"
#include "core/models/stavo.h"
#include "nv_app_config/app_config_service.h"
#include "nv_network_client/http_error.h"
#include "support/app_registry.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include "support/loopback_certificate.h"

#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// How the scripted store answers a GET.
enum class Script {
    withLength,      // 200 with "Content-Length", the head in pieces
    chunked,         // 200 in chunks, with an extension and a trailer
    untilClose,      // 200 whose body runs to the end of the connection
    interimFirst,    // "100 Continue", then 200
    empty,           // 200 with no body
    refused,         // 403 with an error body
    partialContent,  // 206
    shortBody,       // announces the whole length, sends half and closes
    notHttp,         // something else speaks on the port
    redirects,       // 307 to another path of the store, which answers 200
    redirectsAlways, // 307 for ever
    holdsAnswers,    // answers the requests that came, once no other has come for two seconds
};

// The stored object: odd bytes, several reads long.
QByteArray storedObject()
{
    QByteArray bytes(3 * 1024 * 1024 + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) >> 3);
    return bytes;
}

// A store on loopback that follows one script for every connection and records what it got.
class ScriptedStore : public QObject {
public:
    ScriptedStore(Script script, QTcpServer *server, QByteArray object) : _script(script), _server(server), _object(std::move(object))
    {
        _quiet.setSingleShot(true);
        _quiet.setInterval(2000);
        QObject::connect(&_quiet, &QTimer::timeout, this, [this] { _release(); });
        _server->listen(QHostAddress::LocalHost);
        // A TLS connection is pending once its handshake is done.
        QObject::connect(_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (auto *socket = _server->nextPendingConnection()) {
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    _held.removeAll(socket);
                    socket->deleteLater();
                });
            }
        });
    }

    quint16 port() const { return _server->serverPort(); }
    QByteArray address() const { return "http://127.0.0.1:" + QByteArray::number(port()); }

    int connections = 0;
    int mostHeld = 0; // the most requests that waited for an answer at once
    QList<QByteArray> heads;

private:
    void _read(QTcpSocket *socket)
    {
        auto &pending = _pending[socket];
        pending += socket->readAll();
        const auto end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const auto head = pending.left(end + 4);
        pending.clear();
        heads << head;
        _answer(socket, head.split(' ').value(1));
    }

    void _answer(QTcpSocket *socket, const QByteArray &target)
    {
        const auto length = "Content-Length: " + QByteArray::number(_object.size()) + "\r\n";
        switch (_script) {
        case Script::withLength:
            for (const QByteArray &piece : {QByteArray("HTTP/1.1 200 OK\r"), QByteArray("\nContent-"), "Length: " + QByteArray::number(_object.size()),
                                            QByteArray("\r\n\r"), QByteArray("\n")}) {
                socket->write(piece);
                socket->flush();
            }
            socket->write(_object);
            break;
        case Script::chunked:
            socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            for (qsizetype at = 0; at < _object.size(); at += 100000) {
                const auto chunk = _object.mid(at, 100000);
                socket->write(QByteArray::number(chunk.size(), 16) + (at == 0 ? ";note=1" : "") + "\r\n" + chunk + "\r\n");
            }
            socket->write("0\r\nX-Trailer: t\r\n\r\n");
            break;
        case Script::untilClose:
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + _object);
            socket->disconnectFromHost();
            break;
        case Script::interimFirst:
            socket->write("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n" + length + "\r\n" + _object);
            break;
        case Script::empty:
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
            break;
        case Script::refused: {
            const QByteArray error = "<Error><Code>AccessDenied</Code><Message>Request has expired</Message></Error>";
            socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: " + QByteArray::number(error.size()) + "\r\n\r\n" + error);
            break;
        }
        case Script::partialContent:
            socket->write("HTTP/1.1 206 Partial Content\r\n" + length + "\r\n" + _object);
            break;
        case Script::shortBody:
            socket->write("HTTP/1.1 200 OK\r\n" + length + "\r\n" + _object.left(_object.size() / 2));
            socket->disconnectFromHost();
            break;
        case Script::notHttp:
            socket->write("SSH-2.0-OpenSSH_9.2\r\n\r\n");
            break;
        case Script::redirects:
            if (target.startsWith("/moved/"))
                socket->write("HTTP/1.1 200 OK\r\n" + length + "\r\n" + _object);
            else
                socket->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: /moved/a.pdf\r\nContent-Length: 0\r\n\r\n");
            break;
        case Script::redirectsAlways:
            socket->write("HTTP/1.1 307 Temporary Redirect\r\nLocation: " + address() + "/again/a.pdf\r\nContent-Length: 0\r\n\r\n");
            break;
        case Script::holdsAnswers:
            _held << socket;
            mostHeld = std::max(mostHeld, int(_held.size()));
            if (_released)
                _release();
            else
                _quiet.start();
            break;
        }
    }

    void _release()
    {
        _released = true;
        for (auto *held : std::as_const(_held))
            held->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(_object.size()) + "\r\n\r\n" + _object);
        _held.clear();
    }

    Script _script;
    QTcpServer *_server;
    QByteArray _object;
    QHash<QTcpSocket *, QByteArray> _pending;
    QList<QTcpSocket *> _held;
    QTimer _quiet;
    bool _released = false;
};

// The query of a pre-signed address, escapes and all, and a path whose escapes Qt would decode
// ("%7e", "%41"): the store checks the signature over the address as it signed it.
const QByteArray signedPath = "/stavo/S1/a%7eb%41%2Fc%20(final).pdf";
const QByteArray signedQuery = "?X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=DEV%2F20260101%2Fus-east-1%2Fs3%2Faws4_request"
                               "&X-Amz-SignedHeaders=host&X-Amz-Signature=0a1b%7e";

// Runs one download; the failure's text, or "" when it succeeded.
QString failureOf(const std::shared_ptr<DownloadFileHelper> &helper, const QString &address, const QString &target, DownloadProgress progress = {})
{
    try {
        runTask(helper->download(address, target, std::move(progress)), 30000);
    } catch (const NvException &error) {
        return error.message();
    }
    return {};
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The registry's helper, replaced by one that gives up after `inactivity` without data.
std::shared_ptr<DownloadFileHelper> helperWaiting(std::chrono::milliseconds inactivity)
{
    auto helper = std::make_shared<DownloadFileHelper>(locate<AppConfigService>(), [] { return std::shared_ptr<const Stavo>(locate<Stavo>()); },
                                                       [] { return std::shared_ptr<const MimeResolver>(locate<MimeResolver>()); },
                                                       locate<BrowserPlugin>(), inactivity);
    Locator::instance().unregister<DownloadFileHelper>();
    Locator::instance().registerSingleton<DownloadFileHelper>(helper);
    return helper;
}

} // namespace

class TestDownloadTransfer : public QObject {
    Q_OBJECT

    const QByteArray _object = storedObject();

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<QString>("failure"); // the start of the error text; empty: a copy of the object
        QTest::addColumn<int>("requests");
        QTest::newRow("200 with a length, head in pieces") << Script::withLength << "" << 1;
        QTest::newRow("200 in chunks") << Script::chunked << "" << 1;
        QTest::newRow("200 ended by close") << Script::untilClose << "" << 1;
        QTest::newRow("100 Continue, then 200") << Script::interimFirst << "" << 1;
        QTest::newRow("empty 200") << Script::empty << "" << 1;
        QTest::newRow("403") << Script::refused << "status 403 from GET http://127.0.0.1" << 1;
        QTest::newRow("206") << Script::partialContent << "Download Failed (status code: 206)" << 1;
        QTest::newRow("short body, then close") << Script::shortBody << "http://127.0.0.1" << 1;
        QTest::newRow("not HTTP") << Script::notHttp << "http://127.0.0.1" << 1;
        QTest::newRow("redirect followed") << Script::redirects << "" << 2;
        QTest::newRow("redirects without end") << Script::redirectsAlways << "http://127.0.0.1" << 11;
    }

    void answers()
    {
        QFETCH(Script, script);
        QFETCH(QString, failure);
        QFETCH(int, requests);
        AppRegistry registry;
        const auto helper = locate<DownloadFileHelper>();
        QTcpServer server;
        ScriptedStore store(script, &server, _object);
        const auto target = registry.documents.filePath(QStringLiteral("stavo/S1/downloading_a.pdf"));
        std::vector<std::pair<qint64, qint64>> progress;
        const auto error = failureOf(helper, QString::fromLatin1(store.address() + signedPath + signedQuery), target,
                                     [&](qint64 received, qint64 total) { progress.emplace_back(received, total); });

        QVERIFY2(failure.isEmpty() ? error.isEmpty() : error.startsWith(failure), qPrintable(error));
        // Shown without its query: the query holds the signature.
        QVERIFY2(!error.contains(QStringLiteral("X-Amz")), qPrintable(error));
        QCOMPARE(store.heads.size(), requests);
        // The address's target and host exactly as written, nothing of ours that would change the object.
        const auto head = store.heads.first().split('\n');
        QCOMPARE(head.first(), "GET " + signedPath + signedQuery + " HTTP/1.1\r");
        QVERIFY(head.contains("Host: 127.0.0.1:" + QByteArray::number(store.port()) + '\r'));
        QVERIFY(head.contains("Accept-Encoding: identity\r"));
        QVERIFY(!store.heads.first().toLower().contains("authorization"));
        if (!failure.isEmpty()) {
            QVERIFY(!QFileInfo::exists(target));
            return;
        }
        const auto expected = script == Script::empty ? QByteArray() : _object;
        QCOMPARE(contentsOf(target).size(), expected.size());
        QVERIFY(contentsOf(target) == expected);
        if (!expected.isEmpty()) {
            QVERIFY(!progress.empty());
            QVERIFY(std::is_sorted(progress.begin(), progress.end()));
            const auto announced = script == Script::chunked || script == Script::untilClose ? -1 : expected.size();
            QCOMPARE(progress.back(), std::pair(qint64(expected.size()), qint64(announced)));
        }
    }

    // Characters beyond ASCII go out as their UTF-8 escapes, as QUrl writes them; the rest of the
    // address, its escapes included, as written.
    void addressBeyondAscii()
    {
        AppRegistry registry;
        const auto helper = locate<DownloadFileHelper>();
        QTcpServer server;
        ScriptedStore store(Script::withLength, &server, _object);
        const auto target = registry.documents.filePath(QStringLiteral("downloading_a.pdf"));
        const auto error = failureOf(helper, QString::fromLatin1(store.address()) + QStringLiteral("/stavo/Pr\u00e4sentation%7e \u00fcber.pdf?a=%41").replace(QLatin1Char(' '), QStringLiteral("%20")), target);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(store.heads.value(0).split('\n').first(), QByteArray("GET /stavo/Pr%C3%A4sentation%7e%20%C3%BCber.pdf?a=%41 HTTP/1.1\r"));
        QVERIFY(contentsOf(target) == _object);
    }

    // Nothing comes: the inactivity time-out ends the download, and no file is left.
    void silentStoreTimesOut()
    {
        AppRegistry registry;
        const auto helper = helperWaiting(1500ms);
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        const auto target = registry.documents.filePath(QStringLiteral("downloading_a.pdf"));
        try {
            runTask(helper->download(QStringLiteral("http://127.0.0.1:%1/a.pdf").arg(server.serverPort()), target, {}), 30000);
            QFAIL("the download did not fail");
        } catch (const HttpError &error) {
            QCOMPARE(error.type, HttpError::Type::timeout);
        }
        QVERIFY(!QFileInfo::exists(target));
    }

    // A session's files are fetched side by side, each on a connection of its own, up to the limit
    // per host: the store holds every request until no other comes, so all that may run at once
    // are waiting then.
    void filesOfASessionAtOnce_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("atOnce");
        QTest::newRow("ten files") << 10 << 10;
        QTest::newRow("more than the limit") << 40 << 32;
    }

    void filesOfASessionAtOnce()
    {
        QFETCH(int, files);
        QFETCH(int, atOnce);
        AppRegistry registry;
        const auto helper = helperWaiting(10000ms);
        QTcpServer server;
        ScriptedStore store(Script::holdsAnswers, &server, "small");
        int open = files;
        int failed = 0;
        std::vector<QCoro::Task<NetResponse>> running;
        for (int i = 0; i < files; ++i) {
            auto task = [](std::shared_ptr<DownloadFileHelper> helper, QString address, QString target, int *open, int *failed) -> QCoro::Task<NetResponse> {
                NetResponse response;
                try {
                    response = co_await helper->download(std::move(address), std::move(target), {});
                } catch (...) {
                    ++*failed;
                }
                --*open;
                co_return response;
            }(helper, QString::fromLatin1(store.address()) + QStringLiteral("/f%1.pdf").arg(i),
                                                              registry.documents.filePath(QStringLiteral("downloading_%1.pdf").arg(i)), &open, &failed);
            running.push_back(std::move(task));
        }
        QTRY_VERIFY_WITH_TIMEOUT(open == 0, 30000);
        QCOMPARE(failed, 0);
        QCOMPARE(store.connections, files);
        QCOMPARE(store.mostHeld, atOnce);
        for (int i = 0; i < files; ++i)
            QCOMPARE(contentsOf(registry.documents.filePath(QStringLiteral("downloading_%1.pdf").arg(i))), QByteArray("small"));
    }

    // TLS: refused when the store's certificate is not trusted, fetched when it is.
    void secureStore()
    {
        LoopbackCertificate tls;
        QVERIFY(tls.make());
        const auto &storeCertificate = tls.certificate;
        const auto &serverConfiguration = tls.server;

        AppRegistry registry;
        const auto helper = locate<DownloadFileHelper>();
        const auto target = registry.documents.filePath(QStringLiteral("downloading_a.pdf"));
        const auto download = [&](ScriptedStore *&store, QSslServer &server) {
            server.setSslConfiguration(serverConfiguration);
            store = new ScriptedStore(Script::withLength, &server, _object);
            return failureOf(helper, QStringLiteral("https://127.0.0.1:%1/stavo/a.pdf").arg(store->port()) + QString::fromLatin1(signedQuery), target);
        };
        {
            QSslServer server;
            ScriptedStore *store = nullptr;
            const auto error = download(store, server);
            QVERIFY2(error.startsWith(QStringLiteral("https://127.0.0.1")) && error.contains(QStringLiteral("SslHandshakeFailedError")),
                     qPrintable(error));
            QVERIFY(!error.contains(QStringLiteral("X-Amz")));
            QVERIFY(store->heads.isEmpty());
            QVERIFY(!QFileInfo::exists(target));
            delete store;
        }
        const auto defaults = QSslConfiguration::defaultConfiguration();
        auto trusting = defaults;
        trusting.addCaCertificate(storeCertificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
        {
            QSslServer server;
            ScriptedStore *store = nullptr;
            const auto error = download(store, server);
            QSslConfiguration::setDefaultConfiguration(defaults);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(contentsOf(target) == _object);
            delete store;
        }
    }
};

QTEST_GUILESS_MAIN(TestDownloadTransfer)
#include "tst_download_transfer.moc"

// The PUT to a pre-signed address against scripted stores on loopback (plain and TLS): what goes
// out, and how each kind of answer ends the upload.

#include "core/utilities/presigned_upload.h"
#include "nv_network_client/http_error.h"
#include "support/file_sha256.h"
#include "support/run_task.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include "support/loopback_certificate.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// How the scripted store answers a PUT.
enum class Script {
    continueThenOk,   // "100 Continue", the whole body, 200
    ignoresExpect,    // no interim answer; reads the body anyway, 200
    refusesAtOnce,    // 403 with an error body right after the head, then closes
    redirects,        // 307 to another address right after the head
    chunkedOk,        // 200 whose body comes in chunks, after the whole body
    chunkedRefusal,   // 500 whose body comes in chunks, after the whole body
    okUntilClose,     // 200 whose body runs to the end of the connection
    okBeforeBody,     // 200 after the first part of the body
    notHttp,          // something else speaks on the port
};

// A store on loopback that follows one script for every connection and records what it got.
class ScriptedStore : public QObject {
public:
    // Listens on a free loopback port, which port() reports for the upload address.
    explicit ScriptedStore(Script script, QTcpServer *server) : _script(script), _server(server)
    {
        _server->listen(QHostAddress::LocalHost);
        // A TLS connection is pending once its handshake is done.
        QObject::connect(_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            // Takes every connection that is ready. The parse state (_pending, _length, _answered)
            // belongs to the store, not the socket, so a script serves a single request; answers()
            // checks that there was exactly one connection.
            while (auto *socket = _server->nextPendingConnection()) {
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
                // Each socket is deleted once its peer disconnects.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return _server->serverPort(); }

    // Counts accepted connections; for the TLS server only those whose handshake succeeded.
    int connections = 0;
    // The raw request head, including the closing blank line.
    QByteArray head;
    qint64 bodyBytes = 0;
    // A running SHA-256 of every body byte received, compared as hex with the file's hash.
    QCryptographicHash body{QCryptographicHash::Sha256};

private:
    void _read(QTcpSocket *socket)
    {
        auto bytes = socket->readAll();
        // A negative _length means the head is not complete yet, so bytes are gathered until the
        // first blank line.
        if (_length < 0) {
            _pending += bytes;
            const auto end = _pending.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // The +4 keeps the blank line in head; bytes after it are the start of the body.
            head = _pending.left(end + 4);
            bytes = _pending.mid(end + 4);
            _pending.clear();
            for (const auto &line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    _length = line.mid(15).trimmed().toLongLong();
            _onHead(socket);
        }
        // Every byte after the head is counted and hashed, even after an answer, so the test sees
        // how much of the file reached the store.
        bodyBytes += bytes.size();
        body.addData(bytes);
        // Answers 200 once 64 KiB (65,536 bytes) of the 3,145,733-byte body have arrived;
        // _answered keeps it from answering again.
        if (_script == Script::okBeforeBody && bodyBytes >= 64 * 1024 && !_answered)
            _answer(socket, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        // Sends the script's final answer only when the whole announced body has arrived and
        // nothing has answered yet.
        if (bodyBytes == _length && !_answered)
            _onBody(socket);
    }

    void _onHead(QTcpSocket *socket)
    {
        switch (_script) {
        case Script::continueThenOk:
        case Script::chunkedOk:
        case Script::chunkedRefusal:
        case Script::okUntilClose:
        case Script::okBeforeBody:
            // The scripts that want the body send the interim answer right after the head.
            socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            break;
        case Script::ignoresExpect:
            // No interim answer: the client must send the body without one.
            break;
        case Script::refusesAtOnce: {
            const QByteArray error = "<Error><Code>AccessDenied</Code><Message>Request has expired</Message></Error>";
            // The Content-Length matches the XML error body, and the connection closes right after
            // it.
            _answer(socket, "HTTP/1.1 403 Forbidden\r\nContent-Type: application/xml\r\nContent-Length: " + QByteArray::number(error.size())
                                + "\r\nConnection: close\r\n\r\n" + error);
            socket->disconnectFromHost();
            break;
        }
        case Script::redirects:
            // Points back to this same store on another path; the upload must report the 307
            // rather than follow it.
            _answer(socket, "HTTP/1.1 307 Temporary Redirect\r\nLocation: http://127.0.0.1:" + QByteArray::number(port())
                                + "/elsewhere/a.pdf\r\nContent-Length: 0\r\n\r\n");
            break;
        case Script::notHttp:
            // A line that is not an HTTP status line, after which the upload fails with a
            // transport error rather than a status.
            _answer(socket, "SSH-2.0-OpenSSH_9.2\r\n\r\n");
            break;
        }
    }

    void _onBody(QTcpSocket *socket)
    {
        switch (_script) {
        case Script::continueThenOk:
        case Script::ignoresExpect:
            _answer(socket, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
            break;
        case Script::chunkedOk:
            // The head is flushed first, and the first chunk is split across two writes, so the
            // client parses chunks that arrive in pieces.
            _answer(socket, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            socket->flush();
            socket->write("4;note=1\r\nsto");
            socket->flush();
            // Chunks of 4 ("stor", after the ";note=1" extension) and 3 ("ed.") bytes, then the
            // last chunk with a trailer header.
            socket->write("r\r\n3\r\ned.\r\n0\r\nX-Trailer: t\r\n\r\n");
            break;
        case Script::chunkedRefusal:
            // Chunks of 0xc = 12 bytes ("<Error>Slow ") and 0x13 = 19 bytes ("Down</Error>" plus 7
            // spaces).
            _answer(socket, "HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n\r\n"
                            "c\r\n<Error>Slow \r\n13\r\nDown</Error>       \r\n0\r\n\r\n");
            break;
        case Script::okUntilClose:
            // No Content-Length: the body "stored" ends only when the store closes the connection.
            _answer(socket, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nstored");
            socket->disconnectFromHost();
            break;
        // The other scripts already answered after the head, or never answer.
        default:
            break;
        }
    }

    void _answer(QTcpSocket *socket, const QByteArray &bytes)
    {
        // Set before the write so that later reads do not answer a second time.
        _answered = true;
        socket->write(bytes);
    }

    Script _script;
    QTcpServer *_server;
    QByteArray _pending;
    // -1 until the head has been parsed.
    qint64 _length = -1;
    bool _answered = false;
};

// A file of `size` random bytes.
QString randomFile(const QString &folder, qint64 size)
{
    QFile file(folder + QStringLiteral("/talk.pdf"));
    // An empty name tells initTestCase that the file could not be made.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    // Fills size / 4 32-bit words: 786,433 words for the 3,145,733-byte test file.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    file.write(bytes);
    return file.fileName();
}

// The query of a pre-signed address, escapes and all: it must reach the store as written.
const QByteArray signedQuery = "?X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=DEV%2F20260101%2Fus-east-1%2Fs3%2Faws4_request"
                               "&X-Amz-SignedHeaders=content-type%3Bhost&X-Amz-Signature=0a1b";

// Where the failure text of `task` starts, or "" when it succeeded.
QString failureOf(QCoro::Task<> task)
{
    try {
        // Waits up to 30 s; exceptions other than NvException pass through to the test.
        runTask(std::move(task), 30000);
    } catch (const NvException &error) {
        return error.message();
    }
    return {};
}

} // namespace

class TestPresignedUpload : public QObject {
    Q_OBJECT

    QTemporaryDir _folder;
    QString _file;
    // 3 × 1,048,576 + 5 = 3,145,733 bytes.
    static constexpr qint64 fileSize = 3 * 1024 * 1024 + 5; // several pieces and an odd end

private Q_SLOTS:
    void initTestCase()
    {
        // One file serves every test.
        _file = randomFile(_folder.path(), fileSize);
        QVERIFY(!_file.isEmpty());
    }

    void answers_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<QString>("failure"); // the start of the error text; empty: stored
        QTest::addColumn<bool>("wholeBody");  // the store received the whole file
        QTest::newRow("100 Continue, then 200") << Script::continueThenOk << "" << true;
        QTest::newRow("store ignores Expect") << Script::ignoresExpect << "" << true;
        QTest::newRow("refused before the body") << Script::refusesAtOnce << "status 403 from PUT http://127.0.0.1" << false;
        QTest::newRow("redirect is not followed") << Script::redirects << "status 307 from PUT http://127.0.0.1" << false;
        QTest::newRow("chunked 200") << Script::chunkedOk << "" << true;
        // The refusal comes after the whole body, so the store did receive all of it.
        QTest::newRow("chunked 500") << Script::chunkedRefusal << "status 500 from PUT http://127.0.0.1" << true;
        QTest::newRow("200 ended by close") << Script::okUntilClose << "" << true;
        // A 200 that arrives before the body is complete still counts as a failure.
        QTest::newRow("200 before the whole body") << Script::okBeforeBody << "status 200 from PUT http://127.0.0.1" << false;
        // No status was read, so the text names the upload and its address instead.
        QTest::newRow("not HTTP") << Script::notHttp << "The upload to http://127.0.0.1" << false;
    }

    void answers()
    {
        QFETCH(Script, script);
        QFETCH(QString, failure);
        QFETCH(bool, wholeBody);
        QTcpServer server;
        ScriptedStore store(script, &server);
        // Percent escapes in the path must reach the store exactly as written, as the head check
        // below shows.
        const QByteArray path = "/stavo/S1/01.20260101-093000.say%20%27hi%27%20%28final%29%21.pdf";
        const auto address = "http://127.0.0.1:" + QByteArray::number(store.port()) + path + signedQuery;
        std::vector<qint64> progress;
        // Every progress call must report the full file size as its total; 10s is the time allowed
        // without progress.
        const auto error = failureOf(PresignedUpload::put(address, _file, QStringLiteral("application/pdf"), [&](qint64 sent, qint64 total) {
            QCOMPARE(total, fileSize);
            progress.push_back(sent);
        }, 10s));

        // Only the start is compared, because the rest of the text depends on the transport.
        QVERIFY2(failure.isEmpty() ? error.isEmpty() : error.startsWith(failure), qPrintable(error));
        // The failure text must not show the signed query.
        QVERIFY2(!error.contains(QStringLiteral("X-Amz")), qPrintable(error));
        // Exactly one connection: no retry, and the redirect was not followed.
        QCOMPARE(store.connections, 1);
        // The head: the address's target and host as written, the exact length, no credentials of ours.
        const auto head = store.head.split('\n');
        // The lines keep their "\r" because the head was split on "\n" only.
        QCOMPARE(head.first(), "PUT " + path + signedQuery + " HTTP/1.1\r");
        QVERIFY(head.contains("Host: 127.0.0.1:" + QByteArray::number(store.port()) + '\r'));
        QVERIFY(head.contains("Content-Length: " + QByteArray::number(fileSize) + '\r'));
        QVERIFY(head.contains("Content-Type: application/pdf\r"));
        QVERIFY(!store.head.toLower().contains("authorization"));
        if (wholeBody) {
            QCOMPARE(store.bodyBytes, fileSize);
            QCOMPARE(store.body.result().toHex(), fileSha256(_file));
        } else {
            QVERIFY(store.bodyBytes < fileSize);
        }
        // Progress never goes back; only a successful upload must end at the full size.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        if (failure.isEmpty())
            QCOMPARE(progress.back(), fileSize);
    }

    // TLS: refused when the store's certificate is not trusted, sent when it is.
    void secureStore()
    {
        LoopbackCertificate tls;
        QVERIFY(tls.make());
        const auto &storeCertificate = tls.certificate;
        const auto &serverConfiguration = tls.server;

        // Sets the server's TLS configuration before the store starts listening. The store is
        // returned through the reference so the caller can inspect and delete it.
        const auto upload = [this, &serverConfiguration](ScriptedStore *&store, QSslServer &server) {
            server.setSslConfiguration(serverConfiguration);
            store = new ScriptedStore(Script::continueThenOk, &server);
            const auto address = "https://127.0.0.1:" + QByteArray::number(store->port()) + "/stavo/a.pdf" + signedQuery;
            return failureOf(PresignedUpload::put(address, _file, QStringLiteral("application/pdf"), {}, 10s));
        };
        {
            QSslServer server;
            ScriptedStore *store = nullptr;
            const auto error = upload(store, server);
            QVERIFY2(error.startsWith(QStringLiteral("The upload to https://127.0.0.1")) && error.contains(QStringLiteral("SslHandshakeFailedError")),
                     qPrintable(error));
            // The handshake failed, so no byte of the request head reached the store.
            QVERIFY(store->head.isEmpty());
            delete store;
        }
        const auto defaults = QSslConfiguration::defaultConfiguration();
        auto trusting = defaults;
        trusting.addCaCertificate(storeCertificate);
        // The default configuration is global to the process, so the store's certificate becomes
        // trusted for the upload that follows.
        QSslConfiguration::setDefaultConfiguration(trusting);
        {
            QSslServer server;
            ScriptedStore *store = nullptr;
            const auto error = upload(store, server);
            // Restored before the checks, because a failing QVERIFY returns at once and would
            // leave the trust in place for later tests.
            QSslConfiguration::setDefaultConfiguration(defaults);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(store->bodyBytes, fileSize);
            QCOMPARE(store->body.result().toHex(), fileSha256(_file));
            delete store;
        }
    }

    // Nothing moves: the inactivity time-out ends the upload.
    void silentStoreTimesOut()
    {
        QTcpServer server;
        // The connection is never taken from the queue, so nothing is ever answered.
        server.listen(QHostAddress::LocalHost);
        const auto address = "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/stavo/a.pdf" + signedQuery;
        try {
            // A 1.5 s inactivity limit, well within the 30 s that runTask waits.
            runTask(PresignedUpload::put(address, _file, QStringLiteral("application/pdf"), {}, 1500ms), 30000);
            QFAIL("the upload did not fail");
        } catch (const HttpError &error) {
            // The failure must be an HttpError of the timeout type; other exceptions are not
            // caught here.
            QCOMPARE(error.type, HttpError::Type::timeout);
        }
    }
};

// Needs no widgets, so a QCoreApplication-based main is enough.
QTEST_GUILESS_MAIN(TestPresignedUpload)
#include "tst_presigned_upload.moc"

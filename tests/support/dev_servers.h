#pragma once

#include "nv_json/json.h"
#include "server_link.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUrlQuery>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#endif

// The development servers, signing in the administrator at once, for the tests that run the client
// against them: on free ports, or with the options given (--port-base, --key-file).
class DevServers {
public:
    explicit DevServers(QStringList options = {QStringLiteral("--free-ports")})
    {
        // A Windows test under Wine cannot start Node, a Linux program: its runner started the
        // servers (tests/windows/with_devservers.sh) and hands over their addresses.
        if (qEnvironmentVariableIsSet("STAVO_DEVSERVER_INFO")) {
            info = Json::parse(qgetenv("STAVO_DEVSERVER_INFO").toStdString(), nullptr, false);
            return;
        }
        _process.setProgram(QStringLiteral("node"));
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#if defined(Q_OS_LINUX)
        // The servers go with the test, even when the test dies.
        _process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
        _process.setArguments(QStringList{QStringLiteral(STAVO_DEVSERVER), QStringLiteral("--auto-approve")} + options);
        start();
    }
    ~DevServers() { stop(); }

    // The servers' process (0 when another program started them).
    qint64 processId() const { return _process.processId(); }

    // Starts the servers (again) with the same options; ready() tells whether they run.
    void start()
    {
        _accessToken.clear();
        _process.start();
        info = _process.waitForReadyRead(20000) ? Json::parse(_process.readLine().toStdString(), nullptr, false) : Json();
    }
    // Stops them as Ctrl+C or a service manager does (SIGTERM) and waits until they have.
    void stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        _process.terminate();
        // The servers remove their object store on the way out: gigabytes of uploads take a while.
        if (!_process.waitForFinished(30000)) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }

    // The first of four consecutive free loopback ports, for servers that must come back on the same.
    static int freePortBase()
    {
        for (;;) {
            const int base = QRandomGenerator::global()->bounded(20000, 60000);
            QTcpServer ports[4];
            bool free = true;
            for (int i = 0; i < 4 && free; ++i)
                free = ports[i].listen(QHostAddress::LocalHost, quint16(base + i));
            if (free)
                return base;
        }
    }

    bool ready() const { return info.is_object(); }
    QString address(const char *key) const { return QString::fromStdString(info.value(key, std::string())); }

    // An access token of the administrator, signed in once per start; empty when the sign-in failed.
    QString accessToken()
    {
        if (_accessToken.isEmpty())
            _accessToken = QString::fromStdString(signIn().value("access_token", std::string()));
        return _accessToken;
    }
    // The links' token source (SocketHelper::tokenSource): this start's access token.
    std::function<QCoro::Task<QString>()> tokenSource()
    {
        return [token = accessToken()]() -> QCoro::Task<QString> { co_return QString(token); };
    }
    // A socket server's address ("mainSocket", "timerSocket", "kiosk") with the token its links present.
    ServerLink link(const char *key) { return {address(key), tokenSource()}; }
    // The header that admits a raw socket link.
    QList<std::pair<QByteArray, QByteArray>> authorization() { return {{"authorization", "Bearer " + accessToken().toUtf8()}}; }

    // Signs in as the desktop client does (PKCE S256) and returns the token answer.
    Json signIn()
    {
        QByteArray random(32, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
        const auto options = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
        const auto verifier = random.toBase64(options);
        const auto challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(options);
        const auto redirect = QStringLiteral("http://127.0.0.1:47890/oauth/callback");
        QNetworkAccessManager http;
        QNetworkRequest authorize(QUrl(address("authorize") + QStringLiteral("?response_type=code&scope=openid&client_id=stavo-desktop&redirect_uri=")
                                       + redirect + QStringLiteral("&state=s&code_challenge=") + QString::fromLatin1(challenge)
                                       + QStringLiteral("&code_challenge_method=S256")));
        authorize.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply(http.get(authorize));
        _waitFor(*reply);
        const auto code = QUrlQuery(QUrl(QString::fromLatin1(reply->rawHeader("Location")))).queryItemValue(QStringLiteral("code"));
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("client_id"), QStringLiteral("stavo-desktop"));
        form.addQueryItem(QStringLiteral("redirect_uri"), redirect);
        form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
        form.addQueryItem(QStringLiteral("code"), code);
        form.addQueryItem(QStringLiteral("code_verifier"), QString::fromLatin1(verifier));
        QNetworkRequest token{QUrl(address("token"))};
        token.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        std::unique_ptr<QNetworkReply> answer(http.post(token, form.toString(QUrl::FullyEncoded).toUtf8()));
        _waitFor(*answer);
        return Json::parse(answer->readAll().toStdString(), nullptr, false);
    }

    // Revokes a token as sign-out does.
    void revoke(const QString &token)
    {
        QUrlQuery form;
        form.addQueryItem(QStringLiteral("client_id"), QStringLiteral("stavo-desktop"));
        form.addQueryItem(QStringLiteral("token"), token);
        QNetworkRequest request{QUrl(address("revoke"))};
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        QNetworkAccessManager http;
        std::unique_ptr<QNetworkReply> reply(http.post(request, form.toString(QUrl::FullyEncoded).toUtf8()));
        _waitFor(*reply);
    }

    // A fault-injection request: POSTs `body` to the admin route `path` ("sockets/drop", ...) with the
    // administrator token of the ready line, and returns the JSON answer (null when there is none).
    Json admin(const char *path, const Json &body = Json::object())
    {
        QNetworkAccessManager http;
        std::unique_ptr<QNetworkReply> reply(http.post(adminRequest(path), QByteArray::fromStdString(body.dump())));
        _waitFor(*reply);
        const auto answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
        return answer.is_discarded() ? Json() : answer;
    }

    // The request of an administrator route, for callers that must not wait for its answer.
    QNetworkRequest adminRequest(const char *path) const
    {
        QNetworkRequest request(QUrl(address("admin") + QLatin1Char('/') + QLatin1String(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(info.value("adminToken", std::string())));
        return request;
    }

    Json info;

private:
    static void _waitFor(QNetworkReply &reply)
    {
        QDeadlineTimer deadline(10000);
        while (!reply.isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }

    QProcess _process;
    QString _accessToken;
};

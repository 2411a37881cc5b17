#pragma once

#include "nv_json/json.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QUrlQuery>

#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#endif

// The development servers on free ports, for the tests that run the client against them.
class DevServers {
public:
    DevServers()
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
        _process.setArguments({QStringLiteral(STAVO_DEVSERVER), QStringLiteral("--free-ports"), QStringLiteral("--auto-approve")});
        _process.start();
        if (_process.waitForReadyRead(20000))
            info = Json::parse(_process.readLine().toStdString(), nullptr, false);
    }
    ~DevServers()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        _process.terminate();
        // The servers remove their object store on the way out: gigabytes of uploads take a while.
        if (!_process.waitForFinished(30000))
            _process.kill();
    }

    bool ready() const { return info.is_object(); }
    QString address(const char *key) const { return QString::fromStdString(info.value(key, std::string())); }

    // The access token of a sign-in as the desktop client's; empty when the sign-in failed.
    QString accessToken() { return QString::fromStdString(signIn().value("access_token", std::string())); }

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

    // A fault-injection request: POSTs `body` to the admin route `path` ("sockets/drop", ...) and
    // returns the JSON answer (null when there is none).
    Json admin(const char *path, const Json &body = Json::object())
    {
        QNetworkAccessManager http;
        QNetworkRequest request(QUrl(address("admin") + QLatin1Char('/') + QLatin1String(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        std::unique_ptr<QNetworkReply> reply(http.post(request, QByteArray::fromStdString(body.dump())));
        _waitFor(*reply);
        const auto answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
        return answer.is_discarded() ? Json() : answer;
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
};

#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

// The body of a plain GET of `address`, waited for on the test's event loop (empty on failure or
// after `timeoutMs`).
inline QByteArray getBody(const QString &address, int timeoutMs = 30000)
{
    QNetworkAccessManager http;
    std::unique_ptr<QNetworkReply> reply(http.get(QNetworkRequest(QUrl(address))));
    QDeadlineTimer deadline(timeoutMs);
    while (!reply->isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return reply->readAll();
}

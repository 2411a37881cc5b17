#pragma once

#include "nv_async/completion.h"

#include <QCoro/QCoroTask>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <chrono>
#include <memory>
#include <optional>

// Waits for the identity provider's redirect on this machine only: it listens on 127.0.0.1 and ::1
// (never on another interface) at the redirect address's port. Browsers open connections ahead of
// time and ask for other things (an icon), so every connection is accepted and every request is
// answered; the wait ends with the first request for the redirect path that carries "code" or
// "error". Other paths get 404.
class LoopbackListener {
public:
    static constexpr const char *completionPage =
        "<!DOCTYPE html><title>Authentication Completed</title><p>Please close the window<script>window.close();</script></html>\n";
    static constexpr std::chrono::milliseconds defaultTimeout = std::chrono::minutes(5);

    explicit LoopbackListener(QString redirectPath = QStringLiteral("/"), std::chrono::milliseconds timeout = defaultTimeout);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    // Binds now; false when the port cannot be had on the IPv4 loopback.
    bool listen(quint16 port);
    quint16 port() const;
    bool isListening() const;

    // The redirect's query when it carries a "code" and the expected "state" (it is then answered
    // with the completion page); nothing when it carries an "error" or another "state" (answered
    // 400), or when the listener is closed while waiting. Without a redirect within the time-out it
    // fails with a text saying so. The listener closes in every case, which frees the port.
    // The waiter resumes from the event loop, never inside close() or a socket's signal, so it may
    // destroy the listener.
    QCoro::Task<std::optional<QUrlQuery>> waitForCode(QString expectedState);
    void close();

private:
    using Outcome = Completion<std::optional<QUrlQuery>>;

    void _accept(QTcpServer *server);
    void _serve(QTcpSocket *connection, const QByteArray &head);
    void _answer(QTcpSocket *connection, int status, const QByteArray &reason, const QByteArray &body);
    void _finish(std::optional<QUrlQuery> query);
    void _fail(QString reason);

    QString _redirectPath;
    std::chrono::milliseconds _timeout;
    QString _expectedState;
    std::shared_ptr<Outcome> _outcome;
    QTimer _deadline;
    std::unique_ptr<QTcpServer> _v4;
    std::unique_ptr<QTcpServer> _v6;
};

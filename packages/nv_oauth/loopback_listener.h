#pragma once

#include "nv_async/completion.h"

#include <QCoro/QCoroTask>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <memory>
#include <optional>

// Waits for the identity provider's redirect on this machine only: it listens on 127.0.0.1 and ::1
// (never on another interface) at the redirect address's port, and takes the first request.
class LoopbackListener {
public:
    static constexpr const char *completionPage =
        "<!DOCTYPE html><title>Authentication Completed</title><p>Please close the window<script>window.close();</script></html>\n";

    // Binds now; false when the port cannot be had on the IPv4 loopback.
    bool listen(quint16 port);
    quint16 port() const;
    bool isListening() const;

    // The query of the first request when it carries a "code" and the expected "state" (it is then
    // answered with the completion page); otherwise nothing. The listener closes either way. Closing
    // the listener while it waits ends the wait with nothing.
    QCoro::Task<std::optional<QUrlQuery>> waitForCode(QString expectedState);
    void close();

private:
    std::shared_ptr<Completion<QTcpSocket *>> _arrival;
    std::unique_ptr<QTcpServer> _v4;
    std::unique_ptr<QTcpServer> _v6;
};

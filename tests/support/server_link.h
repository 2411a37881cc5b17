#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// A socket server's address with the token its links present (SocketHelper::tokenSource).
struct ServerLink {
    QString address;
    std::function<QCoro::Task<QString>()> tokenSource;
};

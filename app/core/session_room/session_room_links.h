#pragma once

#include "nv_socket_api/socket_helper.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AccessTokenSource;
struct Stavo;

// A hall's links besides the program's main link: the timer link (the speaker timer of the venue's
// room) and the panel link (the kiosk), made for this device, presenting the operator's access
// token at every connection, opened from the event's configuration. Owned by the session room's
// view model, which closes the timer link when the page goes; a start-up that never ended closes
// both when the owner lets go of them.
class SessionRoomLinks : public QObject, public std::enable_shared_from_this<SessionRoomLinks> {
    Q_OBJECT

public:
    static inline const QString kioskNamespace = QStringLiteral("com.norvake.kiosk");

    SessionRoomLinks(SocketHelper::DeviceUUIDSource device, std::shared_ptr<AccessTokenSource> accessTokens);
    ~SessionRoomLinks() override;

    // Opens the timer link with the event's timer address and namespace (failing without an
    // address), then the panel link when there is a kiosk address.
    QCoro::Task<> open(std::shared_ptr<const Stavo> stavo, std::optional<QString> kioskAddress);
    // Closes the timer link, when it was opened.
    void closeTimer();

    const std::shared_ptr<SocketHelper> &timer() const { return _timer; }
    const std::shared_ptr<SocketHelper> &panel() const { return _panel; }

Q_SIGNALS:
    void timerConnected();
    void timerDisconnected();

private:
    std::shared_ptr<SocketHelper> _timer;
    std::shared_ptr<SocketHelper> _panel;
};

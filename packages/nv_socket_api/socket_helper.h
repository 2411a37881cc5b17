#pragma once

#include "socket_api_response.h"
#include "socket_io_client.h"
#include "socket_notification_payload.h"

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EventBus;

// A named callback of one of the link's handler lists.
struct SocketHandler {
    QString key;
    std::function<void(const Json &value)> callback;
};
using SocketHandlers = std::vector<SocketHandler>;

// Posted on the event bus when a link opened through initSocket connects or disconnects.
struct SocketOnConnect {};
struct SocketOnDisconnect {};

// One Socket.IO link and the small vocabulary the program speaks over it: handler lists for the
// link's own events, listening to prefixed server events, rooms, and notifications that the server
// relays to other clients. Every request is acknowledged with a SocketApiResponse.
class SocketHelper {
public:
    using DeviceUUIDSource = std::function<std::optional<QString>()>;
    using Callback = std::function<void(const Json &value)>;

    struct InitOptions {
        std::shared_ptr<EventBus> eventBus;
        Callback onConnect;
        Callback onDisconnect;
        Callback onError;
        // A connection attempt failed (server unreachable, namespace refused).
        Callback onConnectError;
    };

    explicit SocketHelper(DeviceUUIDSource deviceUUIDSource);
    ~SocketHelper();

    std::optional<QString> url;
    // The event-name prefix ("namespace" of the configuration; not a Socket.IO namespace).
    std::optional<QString> eventNamespace;
    SocketHandlers onConnectHandlers;
    SocketHandlers onErrorHandlers;
    SocketHandlers onDisconnectHandlers;
    SocketHandlers onConnectErrorHandlers;
    std::unique_ptr<SocketIoClient> socket;
    QStringList joinedRooms;
    // The access token sent as "authorization" (`tokenType`, a space, the token), asked anew at every
    // connection and reconnection. ExceptionNotLogin: sent without one (the server refuses the link);
    // ExceptionTokenExpired: asked once more; any other failure fails that attempt, which is retried.
    std::function<QCoro::Task<QString>()> tokenSource;
    QString tokenType = QStringLiteral("Bearer");

    QCoro::Task<> initSocket(QString key, std::optional<QString> eventNamespace, std::optional<QString> url, InitOptions options);
    void connect();
    void on(const QString &event, Callback callback, bool debug = false);
    void off(const QString &event);
    void emitWithAck(const QString &event, const Json &data, Callback ack, const QString &logName);
    void roomJoin(const QStringList &rooms, const Json &data = nullptr);
    void roomLeave(const QStringList &rooms);
    void notification(SocketNotificationPayload payload, std::function<void(const SocketApiResponse &)> ackHandler = {});

    static void addHandler(SocketHandlers &handlers, const QString &key, Callback callback);
    static void removeHandler(SocketHandlers &handlers, const QString &key);
    void removeAllHandlers();
    static void callHandler(const SocketHandlers &handlers, const Json &value);

    void dispose();
    void clean();
    void reset(std::optional<QString> address);

    // The full name of an event: "<namespace>:<event>", or the event without a namespace.
    QString eventName(const QString &event) const;

private:
    void _createSocket();
    void _setDefaultListeners();
    void _ackHandler(const Json &value, const std::function<void(const SocketApiResponse &)> &handler, const QString &logName,
                     const std::function<void(const SocketApiResponse &)> &beforeAckHandler = {});
    Json _sources() const;

    DeviceUUIDSource _deviceUUIDSource;
};

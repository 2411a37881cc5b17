/*
 * Wraps one SocketIoClient for an event namespace. initSocket stores the url and namespace,
 * registers the caller's lifecycle callbacks under a key, creates the client and opens it; on, off
 * and emitWithAck then prefix event names with the namespace, and the room acknowledgements keep
 * joinedRooms up to date. The client's signals reach the four handler lists through callHandler,
 * and each connection attempt asks for headers through tokenSource. Every method that needs the
 * client throws NvException while no socket exists, so initSocket with a url must come first;
 * dispose and clean tear everything down.
 */
#include "socket_helper.h"

#include "nv_event_bus/event_bus.h"
#include "nv_exception/message_exception.h"
#include "nv_exception/nv_exception.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSocketHelper, "SocketHelper")

namespace {

// The headers of one connection attempt (see SocketHelper::tokenSource).
QCoro::Task<SocketIoClient::Headers> authorizationHeaders(std::function<QCoro::Task<QString>()> tokenSource, QString tokenType)
{
    // At most two asks: ExceptionNotLogin connects without headers, a first ExceptionTokenExpired
    // asks again, and a second one is rethrown; any other exception passes straight out.
    for (int asked = 1;; ++asked) {
        try {
            const auto token = co_await tokenSource();
            co_return SocketIoClient::Headers{{"authorization", (tokenType + QLatin1Char(' ') + token).toUtf8()}};
        } catch (const ExceptionNotLogin &) {
            co_return SocketIoClient::Headers();
        } catch (const ExceptionTokenExpired &) {
            if (asked == 2)
                throw;
        }
    }
}

QCoro::Task<SocketIoClient::Headers> noHeaders()
{
    co_return SocketIoClient::Headers();
}

} // namespace

SocketHelper::SocketHelper(DeviceUUIDSource deviceUUIDSource)
    : _deviceUUIDSource(std::move(deviceUUIDSource))
{
}

SocketHelper::~SocketHelper() = default;

QString SocketHelper::eventName(const QString &event) const
{
    // With namespace "app", event "chat" becomes "app:chat"; without a namespace the event name is
    // used as is.
    return eventNamespace ? *eventNamespace + QLatin1Char(':') + event : event;
}

QCoro::Task<> SocketHelper::initSocket(QString key, std::optional<QString> eventNamespace_, std::optional<QString> url_, InitOptions options)
{
    // Setup happens only while no socket exists, and later calls just reconnect. Only the url_
    // argument decides whether a socket is made, so without it no socket appears and connect below
    // throws.
    if (!socket) {
        if (url_)
            url = url_;
        if (eventNamespace_)
            eventNamespace = eventNamespace_;
        if (!url_) {
            qCInfo(lcSocketHelper) << "try init socket, but url is null";
        } else {
            const auto bus = options.eventBus;
            // Keys derived from the caller's key make a repeated setup with the same key replace
            // its handlers instead of adding more; the callback runs before the bus event.
            addHandler(onConnectHandlers, key + QStringLiteral(".onConnect"), [bus, callback = options.onConnect](const Json &value) {
                if (callback)
                    callback(value);
                if (bus)
                    bus->fire(SocketOnConnect());
            });
            addHandler(onDisconnectHandlers, key + QStringLiteral(".onDisconnect"), [bus, callback = options.onDisconnect](const Json &value) {
                if (callback)
                    callback(value);
                if (bus)
                    bus->fire(SocketOnDisconnect());
            });
            addHandler(onErrorHandlers, key + QStringLiteral(".onError"), [callback = options.onError](const Json &value) {
                if (callback)
                    callback(value);
            });
            addHandler(onConnectErrorHandlers, key + QStringLiteral(".onConnectError"), [callback = options.onConnectError](const Json &value) {
                if (callback)
                    callback(value);
            });
            _createSocket();
            qCInfo(lcSocketHelper).noquote() << QStringLiteral("create socket: ") + url.value_or(QString()) + QLatin1Char(' ') + eventNamespace.value_or(QString());
        }
    }
    // Runs on every call, but opens only a socket that is not connected.
    connect();
    co_return;
}

void SocketHelper::_createSocket()
{
    SocketIoClient::Options options;
    // Asked while the link, and so this helper, exists; the answer is awaited on copies.
    options.headerSource = [this] {
        // tokenSource and tokenType are read at each ask, so changing them affects the next
        // connection attempt.
        return tokenSource ? authorizationHeaders(tokenSource, tokenType) : noHeaders();
    };
    socket = std::make_unique<SocketIoClient>(QUrl(url.value_or(QString())), options);
    _setDefaultListeners();
}

void SocketHelper::_setDefaultListeners()
{
    // The socket is the context object, so these connections end when the socket is destroyed;
    // each passes the id, error or reason to its handlers as a JSON string.
    QObject::connect(socket.get(), &SocketIoClient::connected, socket.get(), [this](const QString &id) {
        callHandler(onConnectHandlers, id.toStdString());
        qCInfo(lcSocketHelper).noquote() << QStringLiteral("Connection established: ") + id + QLatin1Char(' ') + url.value_or(QString());
    });
    QObject::connect(socket.get(), &SocketIoClient::connectError, socket.get(), [this](const QString &error) {
        callHandler(onConnectErrorHandlers, error.toStdString());
        qCInfo(lcSocketHelper).noquote() << QStringLiteral("onConnectError ") + error;
    });
    QObject::connect(socket.get(), &SocketIoClient::error, socket.get(), [this](const QString &error) {
        callHandler(onErrorHandlers, error.toStdString());
        qCInfo(lcSocketHelper).noquote() << QStringLiteral("onError ") + error;
    });
    QObject::connect(socket.get(), &SocketIoClient::disconnected, socket.get(), [this](const QString &reason) {
        callHandler(onDisconnectHandlers, reason.toStdString());
        qCInfo(lcSocketHelper) << "Connection Disconnection";
    });
}

void SocketHelper::connect()
{
    if (!socket)
        throw NvException(QStringLiteral("SocketHelper.connect: socket is null"));
    if (!socket->isConnected())
        socket->open();
}

void SocketHelper::on(const QString &event, Callback callback, bool debug)
{
    const auto name = eventName(event);
    if (debug)
        qCDebug(lcSocketHelper).noquote() << QStringLiteral("on: listen on event: ") + name;
    if (!socket)
        throw NvException(QStringLiteral("SocketHelper: socket is null"));
    // Only the first listener for a name is kept: a later on for the same event returns without
    // registering its callback.
    if (socket->hasListeners(name))
        return;
    socket->on(name, [callback = std::move(callback), debug](const Json &value) {
        if (debug)
            qCDebug(lcSocketHelper).noquote() << QStringLiteral("on: payload: ") + QString::fromStdString(value.dump());
        callback(value);
    });
}

void SocketHelper::off(const QString &event)
{
    const auto name = eventName(event);
    if (!socket)
        throw NvException(QStringLiteral("SocketHelper: socket is null"));
    // Since on keeps one listener per name, off must come first to replace a callback.
    socket->off(name);
}

void SocketHelper::emitWithAck(const QString &event, const Json &data, Callback ack, const QString &logName)
{
    const auto name = eventName(event);
    if (!socket)
        throw NvException(QStringLiteral("SocketHelper.emitWithAck: socket is null"));
    const auto device = _deviceUUIDSource ? _deviceUUIDSource() : std::nullopt;
    qCInfo(lcSocketHelper).noquote() << logName + QStringLiteral(":\ndeviceUUID:") + device.value_or(QStringLiteral("null"))
                                            + QStringLiteral("\nsocketUrl:") + url.value_or(QStringLiteral("null"))
                                            + QStringLiteral("\nconnect:") + (socket->isConnected() ? QStringLiteral("true") : QStringLiteral("false"))
                                            + QStringLiteral("\ntoServerEvent:") + name
                                            + QStringLiteral("\npayload:") + QString::fromStdString(data.dump());
    // The wrapper runs later, when the server answers; logName is copied into it for its warning.
    socket->emitWithAck(name, data, [ack = std::move(ack), logName](const Json &value) {
        // A failing acknowledgement must not escape into the event loop.
        try {
            if (ack)
                ack(value);
        } catch (...) {
            qCWarning(lcSocketHelper).noquote() << logName + QStringLiteral(": ") + exceptionText(std::current_exception());
        }
    });
}

void SocketHelper::_ackHandler(const Json &value, const std::function<void(const SocketApiResponse &)> &handler, const QString &logName,
                               const std::function<void(const SocketApiResponse &)> &beforeAckHandler)
{
    // This runs inside the ack wrapper of emitWithAck, so a non-object answer ends as a logged
    // warning, not as an exception to the caller.
    if (!value.is_object())
        throw NvException(QStringLiteral("apiResponse is not Map"));
    qCInfo(lcSocketHelper).noquote() << logName + QStringLiteral(": apiResponse: ") + QString::fromStdString(value.dump());
    SocketApiResponse response;
    response.fromJson(value);
    // beforeAckHandler updates helper state before the caller's handler sees the response.
    if (beforeAckHandler)
        beforeAckHandler(response);
    if (handler)
        handler(response);
}

Json SocketHelper::_sources() const
{
    const auto device = _deviceUUIDSource ? _deviceUUIDSource() : std::nullopt;
    // Always a one-element array holding the device UUID, or null when there is none or no source,
    // e.g. [null].
    return Json::array({device ? Json(device->toStdString()) : Json()});
}

void SocketHelper::roomJoin(const QStringList &rooms, const Json &data)
{
    const Json body{{"rooms", textList(rooms)}, {"data", data}, {"sources", _sources()}};
    const auto logName = QStringLiteral("room:join");
    emitWithAck(QStringLiteral("room:join"), body, [this, rooms, logName](const Json &value) {
        _ackHandler(value, {}, logName, [this, rooms](const SocketApiResponse &response) {
            // Rooms are appended without a check, so joining a room twice lists it twice.
            if (response.isSuccessful())
                joinedRooms.append(rooms);
        });
    }, logName);
}

void SocketHelper::roomLeave(const QStringList &rooms)
{
    const Json body{{"rooms", textList(rooms)}, {"sources", _sources()}};
    const auto logName = QStringLiteral("room:leave");
    emitWithAck(QStringLiteral("room:leave"), body, [this, rooms, logName](const Json &value) {
        _ackHandler(value, {}, logName, [this, rooms](const SocketApiResponse &response) {
            if (!response.isSuccessful())
                return;
            auto remaining = joinedRooms;
            // removeOne drops the first occurrence only, matching one append per join;
            // unsuccessful answers leave the list unchanged.
            for (const auto &room : rooms)
                remaining.removeOne(room);
            joinedRooms = remaining;
        });
    }, logName);
}

void SocketHelper::notification(SocketNotificationPayload payload, std::function<void(const SocketApiResponse &)> ackHandler)
{
    // The payload's toJson receives the namespace and device UUID, and the event name is
    // namespaced again by emitWithAck.
    const auto body = payload.toJson(eventNamespace, _deviceUUIDSource ? _deviceUUIDSource() : std::nullopt);
    const auto logName = QStringLiteral("notification");
    emitWithAck(QStringLiteral("notification"), body, [this, ackHandler = std::move(ackHandler), logName](const Json &value) {
        _ackHandler(value, ackHandler, logName);
    }, logName);
}

void SocketHelper::addHandler(SocketHandlers &handlers, const QString &key, Callback callback)
{
    // Every entry with the key gets the new callback; only when none has it is one appended, so
    // registration order is kept.
    bool matched = false;
    for (auto &handler : handlers) {
        if (handler.key == key) {
            handler.callback = callback;
            matched = true;
        }
    }
    if (!matched)
        handlers.push_back({key, std::move(callback)});
}

void SocketHelper::removeHandler(SocketHandlers &handlers, const QString &key)
{
    // Removes every entry with the key; an unknown key changes nothing.
    std::erase_if(handlers, [&key](const SocketHandler &handler) { return handler.key == key; });
}

void SocketHelper::removeAllHandlers()
{
    onConnectHandlers.clear();
    onErrorHandlers.clear();
    onDisconnectHandlers.clear();
    onConnectErrorHandlers.clear();
}

void SocketHelper::callHandler(const SocketHandlers &handlers, const Json &value)
{
    // A copy: a handler may add or remove handlers.
    const auto current = handlers;
    for (const auto &handler : current) {
        try {
            // An exception from one handler is logged under its key, and the remaining handlers
            // still run.
            handler.callback(value);
        } catch (...) {
            qCWarning(lcSocketHelper).noquote() << handler.key + QStringLiteral(": ") + exceptionText(std::current_exception());
        }
    }
}

void SocketHelper::dispose()
{
    // Throws when called twice in a row, since the first call leaves no socket.
    if (!socket)
        throw NvException(QStringLiteral("SocketHelper: socket is null"));
    // After close, offAll and reset no client remains. The handler lists are cleared too, so the
    // next initSocket registers them again, while url and namespace are kept for clean to drop.
    socket->close();
    socket->offAll();
    socket.reset();
    removeAllHandlers();
}

void SocketHelper::clean()
{
    // dispose throws first when no socket exists, so url and namespace are then left as they were.
    dispose();
    url.reset();
    eventNamespace.reset();
}

void SocketHelper::reset(std::optional<QString> address)
{
    // Changes only the stored url, and only when an address is given; an existing socket keeps the
    // address it was made with.
    if (address)
        url = std::move(address);
}

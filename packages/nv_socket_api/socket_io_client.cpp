/*
 * Speaks Engine.IO 4 and Socket.IO 5 over one QWebSocket: frames arrive in _onText, the Engine.IO
 * open frame triggers the namespace connect, and packets of the client's own namespace are handled
 * in _onSocketPacket. _wanted, _attempt and _preparing decide whether an attempt may start or
 * finish, so open, close, the header coroutine and the reconnection timer do not open twice or
 * open after close. A loss goes through _lose, which stops the heartbeat, drops sent
 * acknowledgements, closes the transport and schedules the next attempt unless the end was final.
 */
#include "socket_io_client.h"

#include "nv_exception/nv_exception.h"

#include <QNetworkRequest>
#include <QUrlQuery>

namespace {

// Engine.IO packet types (the first character of every frame).
constexpr char engineOpen = '0';
constexpr char engineClose = '1';
constexpr char enginePing = '2';
constexpr char engineMessage = '4';

// Socket.IO packet types (the first character of an Engine.IO message).
constexpr char socketConnect = '0';
constexpr char socketDisconnect = '1';
constexpr char socketEvent = '2';
constexpr char socketAck = '3';
constexpr char socketConnectError = '4';

// Parses without throwing: malformed text gives a value that is neither object nor array, which
// the type checks in _onSocketPacket turn away.
Json parseJson(QStringView text)
{
    const auto utf8 = text.toUtf8();
    return Json::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr, false);
}

} // namespace

SocketIoClient::SocketIoClient(QUrl address, Options options, QObject *parent)
    : QObject(parent)
    , _address(std::move(address))
    , _namespace(_address.path().isEmpty() ? QStringLiteral("/") : _address.path())
    , _options(std::move(options))
    , _backoff(_options.random)
{
    _heartbeat.setSingleShot(true);
    _reconnection.setSingleShot(true);
    connect(&_heartbeat, &QTimer::timeout, this, [this] { _lose(QStringLiteral("ping timeout")); });
    connect(&_reconnection, &QTimer::timeout, this, &SocketIoClient::_openTransport);
    connect(&_webSocket, &QWebSocket::textMessageReceived, this, &SocketIoClient::_onText);
    connect(&_webSocket, &QWebSocket::disconnected, this, &SocketIoClient::_onTransportClosed);
    // Only errors while connected are reported here; a transport that closes before the namespace
    // connect is reported by _onTransportClosed as connectError.
    connect(&_webSocket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this](QAbstractSocket::SocketError) {
        if (_connected)
            Q_EMIT error(_webSocket.errorString());
    });
}

SocketIoClient::~SocketIoClient()
{
    _wanted = false;
    // Signals are cut before the abort so none of this object's slots run on a client being
    // destroyed.
    _webSocket.disconnect(this);
    _webSocket.abort();
}

void SocketIoClient::open()
{
    _wanted = true;
    // An attempt already under way (socket not unconnected, retry timer pending, or header source
    // awaited) carries on with _wanted now set, so nothing more is started.
    if (_webSocket.state() != QAbstractSocket::UnconnectedState || _reconnection.isActive() || _preparing)
        return;
    _openTransport();
}

void SocketIoClient::_openTransport()
{
    if (!_wanted || _preparing)
        return;
    // Each attempt gets a new number, which _openWithHeaderSource compares after its wait to tell
    // whether its answer is still wanted.
    ++_attempt;
    if (!_options.headerSource) {
        _openWebSocket({});
        return;
    }
    _preparing = true;
    _openWithHeaderSource(QPointer(this), _attempt);
}

QCoro::Task<> SocketIoClient::_openWithHeaderSource(QPointer<SocketIoClient> self, quint64 attempt)
{
    // A copy: the client may go while the source is answering.
    const auto source = self->_options.headerSource;
    Headers headers;
    std::optional<QString> failure;
    try {
        headers = co_await source();
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    // The client was destroyed, closed, or started another attempt while the source answered: this
    // answer is dropped.
    if (!self || self->_attempt != attempt)
        co_return;
    self->_preparing = false;
    if (failure) {
        Q_EMIT self->connectError(*failure);
        self->_scheduleReconnect();
        co_return;
    }
    self->_openWebSocket(headers);
}

void SocketIoClient::_openWebSocket(const Headers &headers)
{
    if (!_wanted)
        return;
    QUrl url = _address;
    // https and wss give a secure WebSocket, any other scheme plain ws; path and query are
    // replaced, so the namespace travels in the connect packet, not in the URL.
    url.setScheme(_address.scheme() == QLatin1String("https") || _address.scheme() == QLatin1String("wss") ? QStringLiteral("wss")
                                                                                                          : QStringLiteral("ws"));
    url.setPath(QStringLiteral("/socket.io/"));
    url.setQuery(QStringLiteral("EIO=4&transport=websocket"));
    QNetworkRequest request(url);
    // Source headers are set after the fixed ones, and setRawHeader replaces a repeated name, so a
    // renewed credential wins over a fixed header of the same name.
    for (const auto &[name, value] : _options.extraHeaders + headers)
        request.setRawHeader(name, value);
    _webSocket.open(request);
}

QString SocketIoClient::_namespacePrefix() const
{
    // The default namespace is left out of packets; "/chat" gives the prefix "/chat,".
    return _namespace == QLatin1String("/") ? QString() : _namespace + QLatin1Char(',');
}

void SocketIoClient::_onText(const QString &text)
{
    if (text.isEmpty())
        return;
    // The first character is the Engine.IO type and the rest its body: "42[...]" is a message
    // carrying a Socket.IO event.
    const char type = text.front().toLatin1();
    if (type == engineOpen) {
        _onEngineOpen(parseJson(QStringView(text).mid(1)));
    } else if (type == enginePing) {
        // Answers a ping with a pong and restarts the deadline; a server that stops pinging lets
        // the heartbeat fire and the link is lost.
        _webSocket.sendTextMessage(QStringLiteral("3"));
        _heartbeat.start(_pingDeadline);
    } else if (type == engineMessage) {
        _onSocketPacket(QStringView(text).mid(1));
    } else if (type == engineClose) {
        _lose(QStringLiteral("transport close"));
    }
}

void SocketIoClient::_onEngineOpen(const Json &handshake)
{
    const auto interval = handshake.value("pingInterval", 25000);
    const auto timeout = handshake.value("pingTimeout", 20000);
    // One ping interval plus the ping timeout: with the defaults, 25000 + 20000 = 45000 ms.
    _pingDeadline = std::chrono::milliseconds(interval + timeout);
    _heartbeat.start(_pingDeadline);
    // Asks to join the namespace: "40" for "/", "40/chat," for "/chat".
    _webSocket.sendTextMessage(QString(QLatin1Char(engineMessage)) + QLatin1Char(socketConnect) + _namespacePrefix());
}

void SocketIoClient::_onSocketPacket(QStringView packet)
{
    if (packet.isEmpty())
        return;
    const char type = packet.front().toLatin1();
    qsizetype at = 1;
    QString packetNamespace = QStringLiteral("/");
    // Traced with "2/chat,12[\"ev\",1]": type '2', namespace "/chat", the digits 12 as
    // acknowledgement id, the rest as JSON. Without a leading '/' the namespace is "/" and parsing
    // goes on at index 1.
    if (at < packet.size() && packet[at] == u'/') {
        const auto comma = packet.indexOf(u',', at);
        packetNamespace = (comma < 0 ? packet.mid(at) : packet.mid(at, comma - at)).toString();
        at = comma < 0 ? packet.size() : comma + 1;
    }
    if (packetNamespace != _namespace)
        return;
    const auto idStart = at;
    while (at < packet.size() && packet[at].isDigit())
        ++at;
    // No digits gives -1, which matches no pending acknowledgement since ids start at 0.
    const auto id = at > idStart ? packet.mid(idStart, at - idStart).toLongLong() : -1;
    const auto data = at < packet.size() ? parseJson(packet.mid(at)) : Json();

    if (type == socketConnect) {
        _connected = true;
        _id = data.is_object() && data.contains("sid") && data["sid"].is_string() ? QString::fromStdString(data["sid"].get<std::string>())
                                                                                   : QString();
        _backoff.reset();
        Q_EMIT connected(_id);
        // What was asked for while the link was down goes out now, in order.
        const auto buffered = std::exchange(_sendBuffer, {});
        // Cleared before sending: these requests now go out on this connection and are given up if
        // it is lost.
        _bufferedAckIds.clear();
        for (const auto &queued : buffered)
            _send(queued);
    } else if (type == socketDisconnect) {
        // The server's decision is final: no reconnection.
        _wanted = false;
        // With _wanted cleared, the _scheduleReconnect inside _lose does nothing.
        _lose(QStringLiteral("io server disconnect"));
    } else if (type == socketEvent) {
        if (!data.is_array() || data.empty() || !data[0].is_string())
            return;
        const auto it = _listeners.constFind(QString::fromStdString(data[0].get<std::string>()));
        if (it != _listeners.cend()) {
            const auto listener = it.value(); // a listener may remove itself
            // Only the first event argument reaches the listener; an event without arguments gives
            // a null value.
            listener(data.size() > 1 ? data[1] : Json());
        }
    } else if (type == socketAck) {
        const auto pending = _pendingAcks.find(id);
        if (pending == _pendingAcks.end())
            return;
        // Moved out and erased before the call, so a callback that sends again works on a map
        // without this entry, and a repeated answer with this id is ignored.
        const auto acknowledgement = std::move(pending->second);
        _pendingAcks.erase(pending);
        if (acknowledgement)
            acknowledgement(data.is_array() && !data.empty() ? data[0] : Json());
    } else if (type == socketConnectError) {
        // A namespace refused by the server is not tried again.
        _wanted = false;
        // The link never came up, so only the transport is dropped and no disconnected is emitted.
        Q_EMIT connectError(data.is_object() && data.contains("message") ? QString::fromStdString(data["message"].dump()) : QString());
        _dropTransport();
    }
}

void SocketIoClient::on(const QString &event, Listener listener)
{
    // One listener per event: a second on() for the same name replaces the first.
    _listeners.insert(event, std::move(listener));
}

void SocketIoClient::off(const QString &event)
{
    _listeners.remove(event);
}

void SocketIoClient::emitWithAck(const QString &event, const Json &data, Acknowledgement acknowledgement)
{
    const auto id = _nextAckId++;
    _pendingAcks.emplace(id, std::move(acknowledgement));
    Json arguments = Json::array();
    arguments.push_back(event.toStdString());
    arguments.push_back(data);
    // On "/" the first call with "join" and {"a":1} builds "20[\"join\",{\"a\":1}]", sent as
    // "420[...]".
    const auto packet = QString(QLatin1Char(socketEvent)) + _namespacePrefix() + QString::number(id) + QString::fromStdString(arguments.dump());
    if (_connected) {
        _send(packet);
    } else {
        _sendBuffer << packet;
        // Its id keeps _lose from giving up this acknowledgement before the packet has been sent.
        _bufferedAckIds.insert(id);
    }
}

void SocketIoClient::_send(const QString &socketPacket)
{
    _webSocket.sendTextMessage(QString(QLatin1Char(engineMessage)) + socketPacket);
}

void SocketIoClient::close()
{
    _wanted = false;
    ++_attempt; // a header answer still to come opens nothing
    _preparing = false;
    _reconnection.stop();
    _sendBuffer.clear();
    _bufferedAckIds.clear();
    if (_connected) {
        // Tells the server the client leaves ("41" on "/"); _wanted is already false, so _lose
        // schedules nothing.
        _send(QString(QLatin1Char(socketDisconnect)) + _namespacePrefix());
        _lose(QStringLiteral("io client disconnect"));
    } else {
        _dropTransport();
    }
}

void SocketIoClient::_lose(const QString &reason)
{
    _heartbeat.stop();
    // Only a link that was up reports disconnected; a loss during the handshake just drops and
    // retries.
    const bool wasConnected = std::exchange(_connected, false);
    // Requests that went out on the lost connection are never answered.
    std::erase_if(_pendingAcks, [this](const auto &pending) { return !_bufferedAckIds.contains(pending.first); });
    _dropTransport();
    if (wasConnected)
        Q_EMIT disconnected(reason);
    _scheduleReconnect();
}

void SocketIoClient::_dropTransport()
{
    _heartbeat.stop();
    // close() or abort() may emit disconnected at once; the flag makes _onTransportClosed ignore
    // it, since the caller handles the loss itself.
    _dropping = true;
    if (_webSocket.state() == QAbstractSocket::ConnectedState)
        _webSocket.close();
    else
        _webSocket.abort();
    _dropping = false;
}

void SocketIoClient::_onTransportClosed()
{
    if (_dropping)
        return;
    _heartbeat.stop();
    // A transport closing by itself after the namespace connect is a loss like a ping timeout;
    // before it, a failed attempt.
    if (_connected) {
        _lose(QStringLiteral("transport close"));
        return;
    }
    if (_wanted) {
        Q_EMIT connectError(_webSocket.errorString());
        _scheduleReconnect();
    }
}

void SocketIoClient::_scheduleReconnect()
{
    // An active timer means a retry is already due; starting it again would push that retry back.
    if (!_wanted || _reconnection.isActive())
        return;
    _reconnection.start(_backoff.next());
}

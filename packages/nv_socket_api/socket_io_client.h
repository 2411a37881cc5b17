#pragma once

#include "nv_json/json.h"
#include "reconnection_backoff.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#ifndef Q_MOC_RUN
#include <QCoro/QCoroTask>
#endif

#include <functional>
#include <map>

// A Socket.IO client (protocol 5 over Engine.IO 4, WebSocket transport only) for one namespace of
// one server: the path of the address names the namespace. It answers the server's heartbeat,
// treats a silent server as lost, and after a loss reconnects by itself with the standard policy
// (ReconnectionBackoff), announcing every (re)connection. A disconnection by the server, or a
// refused namespace, is final, as with the reference clients.
class SocketIoClient : public QObject {
    Q_OBJECT

public:
    using Listener = std::function<void(const Json &value)>;
    using Acknowledgement = std::function<void(const Json &value)>;
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Options {
        Headers extraHeaders;
        ReconnectionBackoff::Random random;
        // Asked before every connection attempt, the first and each reconnection; its headers go
        // with that attempt after `extraHeaders` (a credential that may have been renewed since).
        // A failure fails the attempt: connectError, and the next one after the backoff.
        std::function<QCoro::Task<Headers>()> headerSource;
    };

    explicit SocketIoClient(QUrl address, Options options = {}, QObject *parent = nullptr);
    ~SocketIoClient() override;

    // Connects unless connected or connecting.
    void open();
    // Ends the link for good; a connected link reports "io client disconnect".
    void close();

    bool isConnected() const { return _connected; }
    const QString &id() const { return _id; }

    bool hasListeners(const QString &event) const { return _listeners.contains(event); }
    void on(const QString &event, Listener listener);
    void off(const QString &event);
    void offAll() { _listeners.clear(); }
    // Sends `event` with `data` as its one argument; `acknowledgement` gets the server's first
    // acknowledgement argument. What is asked for while not connected goes out on connecting. A
    // server answers only on the connection a request came on: when that connection is lost, the
    // acknowledgement is given up and never called.
    void emitWithAck(const QString &event, const Json &data, Acknowledgement acknowledgement);
    // Acknowledgements still awaited.
    int pendingAcknowledgements() const { return int(_pendingAcks.size()); }

Q_SIGNALS:
    void connected(const QString &id);
    void disconnected(const QString &reason);
    void connectError(const QString &error);
    void error(const QString &error);

private:
    void _openTransport();
    void _openWebSocket(const Headers &headers);
    // Opens the transport once the header source has answered, unless the client has gone, been
    // closed or started another attempt meanwhile.
    static QCoro::Task<> _openWithHeaderSource(QPointer<SocketIoClient> self, quint64 attempt);
    void _onText(const QString &text);
    void _onEngineOpen(const Json &handshake);
    void _onSocketPacket(QStringView packet);
    void _onTransportClosed();
    void _lose(const QString &reason);
    void _dropTransport();
    void _scheduleReconnect();
    void _send(const QString &socketPacket);
    QString _namespacePrefix() const;

    QUrl _address;
    QString _namespace;
    Options _options;
    QWebSocket _webSocket;
    QTimer _heartbeat;     // a ping must arrive before it fires
    QTimer _reconnection;
    ReconnectionBackoff _backoff;
    std::chrono::milliseconds _pingDeadline{45000};
    bool _wanted = false;      // open() asked for and close() not
    bool _transportOpen = false;
    bool _connected = false;
    bool _dropping = false;    // closing the transport on purpose
    bool _preparing = false;   // waiting for the header source
    quint64 _attempt = 0;      // counts attempts and closings: a late header answer is for an old one
    QStringList _sendBuffer;   // packets asked for while not connected
    QSet<qint64> _bufferedAckIds; // their acknowledgement ids
    QString _id;
    QHash<QString, Listener> _listeners;
    std::map<qint64, Acknowledgement> _pendingAcks;
    qint64 _nextAckId = 0;
};

/*
 * A loopback WebSocket peer for tests. A plain TCP listener accepts each connection, turns off
 * Nagle on it and hands it to a non-secure WebSocket server for the handshake. The accepted socket
 * becomes the one current client, and any earlier one is aborted. Each text frame is recorded and
 * signalled, and a login request (req_code 1) is answered as the LoginAnswer says, with the extra
 * keys added. Tests call listen() before using port() or url(); push and the connection controls
 * do nothing without a client.
 */
#include "TradeServerPeer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QJsonDocument>
#include <QWebSocket>
#include <QWebSocketServer>

TradeServerPeer::TradeServerPeer(QObject* parent)
    : QObject(parent)
    , m_listener(new QTcpServer(this))
    , m_server(new QWebSocketServer(QStringLiteral("trade-peer"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_listener, &QTcpServer::newConnection, this, &TradeServerPeer::onTcpConnection);
    connect(m_server, &QWebSocketServer::newConnection, this, &TradeServerPeer::onNewConnection);
}

TradeServerPeer::~TradeServerPeer()
{
    if (m_client)
        m_client->abort();
}

bool TradeServerPeer::listen()
{
    // Port 0 lets the system pick a free port. If listening fails, serverPort() reports 0, so
    // url() is only usable after this returns true.
    return m_listener->listen(QHostAddress::LocalHost, 0);
}

quint16 TradeServerPeer::port() const
{
    return m_listener->serverPort();
}

QString TradeServerPeer::url() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(port());
}

void TradeServerPeer::setLoginAnswer(LoginAnswer answer)
{
    m_loginAnswer = answer;
}

void TradeServerPeer::setLoginReplyExtra(const QJsonObject& extra)
{
    m_loginExtra = extra;
}

QStringList TradeServerPeer::frames() const
{
    return m_frames;
}

QList<QJsonObject> TradeServerPeer::requests() const
{
    QList<QJsonObject> parsed;
    // A frame that is not a JSON object parses to an empty object, so this list stays
    // index-aligned with frames().
    for (const QString& frame : m_frames)
        parsed.append(QJsonDocument::fromJson(frame.toUtf8()).object());
    return parsed;
}

QStringList TradeServerPeer::originHeaders() const
{
    return m_origins;
}

void TradeServerPeer::clearFrames()
{
    m_frames.clear();
}

int TradeServerPeer::connectionCount() const
{
    return m_connections;
}

bool TradeServerPeer::hasClient() const
{
    // m_client is a QPointer and becomes null once the socket is deleted after disconnecting; the
    // state check covers the time before that deletion.
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

void TradeServerPeer::push(const QJsonObject& reply)
{
    pushText(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
}

void TradeServerPeer::pushText(const QString& text)
{
    // With no client the text is dropped without notice.
    if (m_client)
        m_client->sendTextMessage(text);
}

void TradeServerPeer::dropConnection()
{
    if (m_client)
        m_client->abort();
}

void TradeServerPeer::closeConnection()
{
    if (m_client)
        m_client->close(QWebSocketProtocol::CloseCodeNormal);
}

QJsonObject TradeServerPeer::loginReply(bool accepted, qint64 login)
{
    return QJsonObject{
        {QStringLiteral("res_code"), 1}, {QStringLiteral("state"), accepted ? 1 : 0}, {QStringLiteral("login"), login}};
}

void TradeServerPeer::onNewConnection()
{
    // Drains every pending handshake; only the last one stays as m_client.
    while (QWebSocket* socket = m_server->nextPendingConnection()) {
        if (m_client)
            m_client->abort();
        m_client = socket;
        ++m_connections;
        m_origins.append(socket->origin());
        connect(socket, &QWebSocket::textMessageReceived, this, &TradeServerPeer::onTextMessage);
        // The socket is always scheduled for deletion, but clientDisconnected is emitted only if
        // it is still the current client at that moment.
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            socket->deleteLater();
            if (socket == m_client)
                emit clientDisconnected();
        });
        emit clientConnected();
    }
}

// A real trade server answers at once; with Nagle's algorithm on, a small
// reply would wait for the client's delayed acknowledgement of the previous
// one (tens of milliseconds), and what measures the terminal would measure
// this peer. The WebSocket server hides its sockets, so the peer accepts
// the TCP connections itself and hands each on for its handshake.
void TradeServerPeer::onTcpConnection()
{
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // handleConnection runs the handshake on this socket; when it completes, m_server emits
        // newConnection and onNewConnection takes over.
        m_server->handleConnection(socket);
    }
}

void TradeServerPeer::onTextMessage(const QString& text)
{
    m_frames.append(text);
    emit frameReceived(text);
    const QJsonObject request = QJsonDocument::fromJson(text.toUtf8()).object();
    // Example: under Accept, {"req_code":1,"id":12345} gets
    // {"res_code":1,"state":1,"login":12345}; under Refuse, state is 0.
    if (request.value(QStringLiteral("req_code")).toInt() != 1 || m_loginAnswer == LoginAnswer::Silent)
        return;
    QJsonObject reply =
        loginReply(m_loginAnswer == LoginAnswer::Accept, request.value(QStringLiteral("id")).toVariant().toLongLong());
    // Extras go in last, so an extra key named "state" or "login" overrides the standard value.
    for (auto it = m_loginExtra.begin(); it != m_loginExtra.end(); ++it)
        reply.insert(it.key(), it.value());
    push(reply);
}

QJsonObject TradeServerPeer::firstLoginRequest() const
{
    // Finds the login request by its "password" key, not by req_code, and reparses every frame on
    // each call.
    for (const QJsonObject& frame : requests()) {
        if (frame.contains(QLatin1String("password")))
            return frame;
    }
    return QJsonObject();
}

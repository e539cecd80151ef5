#include "TcpTradeReplicator.h"

#include "Logger.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <sys/socket.h>

namespace {

const QString logTitle = QStringLiteral("Replication");

// Clients send nothing the server wants; what they send anyway is read in
// small pieces and thrown away.
constexpr qint64 clientReadBufferBytes = 4096;

void log(const LogText& message)
{
    Logger::instance()->log(logTitle, message);
}

// Hands bytes to the kernel without waiting: how many it took (0 when its
// buffer is full), or -1 on an error such as a reset connection.
qint64 sendNow(qintptr descriptor, const char* data, qint64 size)
{
    for (;;) {
        const ssize_t sent = ::send(int(descriptor), data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0)
            return sent;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

} // namespace

TcpTradeReplicator::TcpTradeReplicator(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &TcpTradeReplicator::onNewConnection);
}

bool TcpTradeReplicator::start(quint16 port, const QHostAddress& address)
{
    if (refuseAddress(address))
        return false;
    if (isListening())
        return listensAt(port, address);
    if (!m_server->listen(address, port)) {
        m_lastError = LogText::plain(m_server->errorString());
        return false;
    }
    m_lastError = LogText();
    return true;
}

bool TcpTradeReplicator::startOnHost(quint16 port, const QString& host)
{
    const QHostAddress address = addressOfHost(host);
    if (address.isNull()) {
        m_lastError =
            LogText(QT_TRANSLATE_NOOP("Journal", "\"%1\" is not a numeric loopback address (use 127.0.0.1, ::1 "
                                                 "or localhost)"),
                    {host});
        return false;
    }
    return start(port, address);
}

QHostAddress TcpTradeReplicator::addressOfHost(const QString& host)
{
    const QString text = host.trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return QHostAddress(QHostAddress::LocalHost);
    QHostAddress address;
    if (!address.setAddress(text))
        return QHostAddress();
    return address;
}

// Anyone who can reach the port reads the account's trades: never bind
// beyond this machine.
bool TcpTradeReplicator::refuseAddress(const QHostAddress& address)
{
    if (address.isNull()) {
        m_lastError = LogText(QT_TRANSLATE_NOOP("Journal", "No address to listen on"));
        return true;
    }
    if (!address.isLoopback()) {
        m_lastError = LogText(QT_TRANSLATE_NOOP("Journal", "Refused to listen on %1: the replication stream has no "
                                                           "authentication and is served on loopback addresses only "
                                                           "(127.0.0.1, ::1)"),
                              {address.toString()});
        return true;
    }
    return false;
}

// A start while listening succeeds only where the server already is (port 0
// asks for any port); anywhere else nothing was started, and the caller is
// told so rather than left to believe a second server runs.
bool TcpTradeReplicator::listensAt(quint16 port, const QHostAddress& address)
{
    if (address.isEqual(this->address()) && (port == 0 || port == this->port())) {
        m_lastError = LogText();
        return true;
    }
    m_lastError =
        LogText(QT_TRANSLATE_NOOP("Journal", "already listening on %1:%2; stop it before starting "
                                             "on %3:%4"),
                {this->address().toString(), QString::number(this->port()), address.toString(), QString::number(port)});
    return false;
}

void TcpTradeReplicator::stop()
{
    const QList<QPointer<QTcpSocket>> clients = m_clients;
    m_clients.clear();
    for (QTcpSocket* socket : clients) {
        if (socket)
            closeGracefully(socket);
    }
    m_server->close();
}

// The lines already written still reach the client; one that does not take
// them within the grace time is closed hard.
void TcpTradeReplicator::closeGracefully(QTcpSocket* socket)
{
    disconnect(socket, nullptr, this, nullptr);
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(CloseGraceMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}

bool TcpTradeReplicator::isListening() const
{
    return m_server->isListening();
}

quint16 TcpTradeReplicator::port() const
{
    return m_server->serverPort();
}

QHostAddress TcpTradeReplicator::address() const
{
    return m_server->serverAddress();
}

void TcpTradeReplicator::onNewConnection()
{
    while (m_server->hasPendingConnections()) {
        QTcpSocket* socket = m_server->nextPendingConnection();
        if (m_clients.size() >= MaxClients) {
            // One journal line per spell at the cap, however often clients knock.
            if (!m_refusalLogged)
                log(LogText(
                    QT_TRANSLATE_NOOP("Journal", "Trade replication client refused: %1 clients already connected"),
                    {QString::number(MaxClients)}));
            m_refusalLogged = true;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        accept(socket);
    }
}

void TcpTradeReplicator::accept(QTcpSocket* socket)
{
    m_refusalLogged = false;
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setReadBufferSize(clientReadBufferBytes);
    connect(socket, &QAbstractSocket::disconnected, this, &TcpTradeReplicator::onClientDisconnected);
    connect(socket, &QIODevice::readyRead, this, [socket] { socket->skip(socket->bytesAvailable()); });
    m_clients.append(socket);
}

void TcpTradeReplicator::onClientDisconnected()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        return;
    // The socket reads an end of stream as the end of the connection, so a
    // client that only shut its sending side is gone too: say so.
    const QStringList peer{socket->peerAddress().toString(), QString::number(socket->peerPort())};
    if (socket->error() == QAbstractSocket::RemoteHostClosedError) {
        log(LogText(QT_TRANSLATE_NOOP("Journal", "Trade replication client %1:%2 disconnected: it closed its sending "
                                                 "side, which ends the stream (keep it open while reading)"),
                    peer));
    } else {
        log(LogText(QT_TRANSLATE_NOOP("Journal", "Trade replication client %1:%2 disconnected: %3"),
                    peer + QStringList{socket->errorString()}));
    }
    m_clients.removeAll(socket);
    socket->deleteLater();
}

void TcpTradeReplicator::dropClient(QTcpSocket* socket)
{
    disconnect(socket, nullptr, this, nullptr);
    m_clients.removeAll(socket);
    socket->abort();
    socket->deleteLater();
}

void TcpTradeReplicator::broadcast(const QJsonObject& message)
{
    if (!isListening())
        return;
    // Built once: every client gets the same bytes.
    QByteArray line = QJsonDocument(message).toJson(QJsonDocument::Compact);
    line += '\n';
    // Backwards: a client whose connection fails in writeLine() leaves the
    // list at once.
    for (int i = m_clients.size() - 1; i >= 0; --i) {
        QTcpSocket* socket = m_clients.at(i);
        if (!socket) {
            m_clients.removeAt(i);
        } else if (socket->state() != QAbstractSocket::ConnectedState) {
            dropClient(socket);
        } else if (socket->bytesToWrite() + line.size() > MaxUnsentBytes) {
            log(LogText(QT_TRANSLATE_NOOP("Journal", "Trade replication client dropped: it stopped reading with %1 "
                                                     "bytes unsent"),
                        {QString::number(socket->bytesToWrite())}));
            dropClient(socket);
        } else {
            writeLine(socket, line);
        }
    }
}

// Straight to the kernel while the socket holds nothing unsent: one system
// call per client, where the socket's own buffering would copy the line and
// switch its write notifier on and off again. What the kernel does not take
// waits in the socket's buffer, and while anything waits there later lines
// queue behind it, so no line overtakes another; the socket's write notifier
// sends it on as the client reads.
void TcpTradeReplicator::writeLine(QTcpSocket* socket, const QByteArray& line)
{
    if (socket->bytesToWrite() == 0) {
        const qint64 sent = sendNow(socket->socketDescriptor(), line.constData(), line.size());
        if (sent == line.size())
            return;
        if (sent > 0) {
            socket->write(line.constData() + sent, line.size() - sent);
            return;
        }
        // Nothing taken, or an error: the socket's own write meets it again
        // and reports it the usual way (a reset client is disconnected).
    }
    socket->write(line);
    socket->flush();
}

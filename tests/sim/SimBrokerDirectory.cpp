/*
 * Serves one HTTP request per connection. Each accepted socket gets a buffer in m_pending that
 * collects bytes until the blank line ending the head; the request line alone then picks the
 * status, and respond writes the reply, drops the buffer and closes. Sockets delete themselves
 * once disconnected and are aborted after ten seconds in any case. The broker list is built fresh
 * for each GET.
 */
#include "SimBrokerDirectory.h"

#include "AppConstants.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A head longer than this without its blank line is answered with 400.
constexpr int MaxRequestHeadBytes = 8192;
constexpr int IdleTimeoutMs = 10000;   // a client that never finishes its request
constexpr int OtherBrokerId = 17;

const QLatin1String SuspendKey("isSuspend");
const QLatin1String ServersKey("servers");
const QLatin1String NameKey("name");
const QLatin1String AddressKey("ipaddr");
const QLatin1String BrokerIdKey("brokerId");

QJsonObject server(const QString& name, const QString& address, int id, bool suspended = false)
{
    return QJsonObject{{SuspendKey, suspended}, {NameKey, name}, {AddressKey, address}, {BrokerIdKey, id}};
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    default: return "Error";
    }
}

// Index just past the blank line that ends the request head, or -1.
int headEnd(const QByteArray& bytes)
{
    // CRLF is tried first, bare LF after; e.g. "GET / HTTP/1.1\r\n\r\n" finds CRLF at 14 and
    // returns 18.
    const int crlf = bytes.indexOf("\r\n\r\n");
    if (crlf >= 0)
        return crlf + 4;
    const int lf = bytes.indexOf("\n\n");
    return lf >= 0 ? lf + 2 : -1;
}

} // namespace

SimBrokerDirectory::SimBrokerDirectory(const QString& demoAddress, QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_demoAddress(demoAddress)
{
    connect(m_server, &QTcpServer::newConnection, this, &SimBrokerDirectory::onNewConnection);
}

SimBrokerDirectory::~SimBrokerDirectory()
{
    m_server->close();
}

bool SimBrokerDirectory::listen(const QHostAddress& address, quint16 port)
{
    return m_server->listen(address, port);
}

quint16 SimBrokerDirectory::port() const
{
    return m_server->serverPort();
}

QString SimBrokerDirectory::errorString() const
{
    return m_server->errorString();
}

QJsonArray SimBrokerDirectory::brokers() const
{
    const QJsonObject velmarix{
        {NameKey, QStringLiteral("Velmarix Markets")},
        {SuspendKey, false},
        {ServersKey, QJsonArray{server(QStringLiteral("Velmarix-Demo"), m_demoAddress, brokerId),
                                server(QStringLiteral("Velmarix-Live"), QStringLiteral("127.0.0.1:9011"), brokerId)}}};
    // Suspended as a whole: its servers are skipped although each is open.
    const QJsonObject halted{
        {NameKey, QStringLiteral("Halted Brokerage")},
        {SuspendKey, true},
        {ServersKey, QJsonArray{server(QStringLiteral("Halted-Demo"), QStringLiteral("127.0.0.1:9021"), brokerId)}}};
    // Another broker's server, which a single-broker terminal does not keep.
    const QJsonObject other{
        {NameKey, QStringLiteral("Other Broker")},
        {SuspendKey, false},
        {ServersKey, QJsonArray{server(QStringLiteral("Other-Demo"), QStringLiteral("127.0.0.1:9031"), OtherBrokerId)}}};
    return QJsonArray{velmarix, halted, other};
}

void SimBrokerDirectory::onNewConnection()
{
    // One signal can stand for several connections, so the queue is drained.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_pending.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Removing the buffer on destruction keeps a later socket at the same address from
        // inheriting stale bytes.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.remove(socket); });
        // The socket is the timer's context, so the timer is dropped if the socket goes first.
        QTimer::singleShot(IdleTimeoutMs, socket, [socket] { socket->abort(); });
    }
}

void SimBrokerDirectory::onReadyRead(QTcpSocket* socket)
{
    // respond removed the entry; without this check the lookup below would recreate it.
    if (!m_pending.contains(socket)) { // answered already: whatever follows is ignored
        socket->readAll();
        return;
    }
    QByteArray& head = m_pending[socket];
    // Reads only enough to reach the limit plus one byte, so the buffer never grows past that.
    head += socket->read(MaxRequestHeadBytes + 1 - head.size());
    const int end = headEnd(head);
    if (end < 0) {
        if (head.size() > MaxRequestHeadBytes)
            respond(socket, 400);
        return;
    }
    // The first line up to its newline, trimmed so a trailing CR goes too.
    answer(socket, head.left(head.indexOf('\n')).trimmed());
}

// Only the request line matters: headers and any body are ignored.
void SimBrokerDirectory::answer(QTcpSocket* socket, const QByteArray& requestLine)
{
    // Splitting on single spaces means a doubled space yields more than three parts and a 400.
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || parts[0].isEmpty() || !parts[1].startsWith('/') || !parts[2].startsWith("HTTP/1.")) {
        respond(socket, 400);
        return;
    }
    // A query string is dropped, so "/brokers?x=1" matches; an unknown path gets 404 whatever its
    // method.
    const QByteArray path = parts[1].split('?').constFirst();
    if (path != "/brokers")
        respond(socket, 404);
    else if (parts[0] != "GET")
        respond(socket, 405, QByteArray(), "Allow: GET\r\n");
    else
        respond(socket, 200, QJsonDocument(brokers()).toJson(QJsonDocument::Compact));
}

void SimBrokerDirectory::respond(QTcpSocket* socket, int status, const QByteArray& body,
                                 const QByteArray& extraHeaders)
{
    // Dropping the buffer first marks the socket as answered for any later reads.
    m_pending.remove(socket);
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!body.isEmpty())
        reply += "Content-Type: application/json\r\n";
    // Content-Length is always sent, zero when there is no body; Content-Type only with a body.
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    reply += "Connection: close\r\n" + extraHeaders + "\r\n" + body;
    socket->write(reply);
    socket->disconnectFromHost();
}

/*
 * Reads one HTTP request per connection and writes one reply. onAccepted() registers the socket in
 * m_open by arrival serial and in m_pending. onReadyRead() buffers bytes until readHead() finds
 * the head and its Content-Length. finish() then parses the request line, and respond() writes the
 * reply and removes the socket from m_pending, which is what marks it answered. m_open and the
 * per-socket timer bound how many sockets live and for how long.
 */
#include "SimHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr int MaxRequestHeadBytes = 8192;
constexpr int MaxRequestBodyBytes = 65536;

// A status without a case here still goes out, with the generic phrase "Error".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    default:
        return "Error";
    }
}

// Index just past the blank line that ends the request head, or -1.
int headEnd(const QByteArray& bytes)
{
    // Accepts both CRLF and bare LF heads: with "\r\n\r\n" found at 10, the body starts at 14.
    const int crlf = bytes.indexOf("\r\n\r\n");
    if (crlf >= 0)
        return crlf + 4;
    const int lf = bytes.indexOf("\n\n");
    return lf >= 0 ? lf + 2 : -1;
}

// The Content-Length of a head: 0 without one, -1 when it is not a number.
int contentLength(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length")
            continue;
        bool ok = false;
        const int length = line.mid(colon + 1).trimmed().toInt(&ok);
        return ok && length >= 0 ? length : -1;
    }
    return 0;
}

} // namespace

SimHttpServer::SimHttpServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_listener, &SimListener::accepted, this, &SimHttpServer::onAccepted);
    // Out of files: the oldest connection makes room for the next.
    connect(&m_listener, &SimListener::acceptFailed, this, &SimHttpServer::closeOldest);
}

// The sockets are children of this server: they go with it.
SimHttpServer::~SimHttpServer()
{
    m_listener.close();
}

bool SimHttpServer::listen(const QHostAddress& address, quint16 port)
{
    return m_listener.listen(address, port);
}

quint16 SimHttpServer::port() const
{
    return m_listener.port();
}

QString SimHttpServer::errorString() const
{
    return m_listener.errorString();
}

void SimHttpServer::onAccepted(QTcpSocket* socket)
{
    // At the bound the oldest connection is pushed out first, so the count stays at
    // m_maxConnections at most.
    if (int(m_open.size()) >= m_maxConnections)
        closeOldest();
    socket->setParent(this);
    // Serials only grow, so the map's first entry is always the oldest open connection.
    const quint64 serial = ++m_accepted;
    m_open.emplace(serial, socket);
    m_pending.insert(socket, Pending());
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    // On disconnect the socket leaves m_open at once and is deleted later; its destroyed handler
    // then drops any pending request.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, serial] {
        m_open.erase(serial);
        socket->deleteLater();
    });
    // Also runs for sockets destroyed without a disconnected signal; erasing a serial that is
    // already gone does nothing.
    connect(socket, &QObject::destroyed, this, [this, socket, serial] {
        m_open.erase(serial);
        m_pending.remove(socket);
    });
    // The socket is the timer's context, so the timer dies with it. It fires whatever the traffic,
    // so it bounds the connection's lifetime rather than its idle time.
    QTimer::singleShot(m_idleTimeoutMs, socket, [socket] { socket->abort(); });
}

void SimHttpServer::closeOldest()
{
    if (m_open.empty())
        return;
    // Held as a QPointer because the socket may already be gone. Erasing before abort means the
    // disconnected handler that abort may run finds nothing left to erase.
    const QPointer<QTcpSocket> socket = m_open.begin()->second;
    m_open.erase(m_open.begin());
    if (socket)
        socket->abort();
}

void SimHttpServer::onReadyRead(QTcpSocket* socket)
{
    // respond() removes the socket from m_pending, so a socket absent here has already had its
    // reply.
    if (!m_pending.contains(socket)) { // answered already: whatever follows is ignored
        socket->readAll();
        return;
    }
    Pending& pending = m_pending[socket];
    // While the head is unknown, reads at most one byte past the head bound, so an overlong head
    // shows without buffering more. Once the head is known, reads stop at head plus body: a head
    // ending at 120 with length 30 caps at 150.
    const int limit = pending.bodyStart < 0 ? MaxRequestHeadBytes + 1 : pending.bodyStart + pending.bodyLength;
    pending.bytes += socket->read(limit - pending.bytes.size());
    if (pending.bodyStart < 0 && !readHead(socket, pending))
        return;
    if (pending.bodyStart >= 0 && pending.bytes.size() >= pending.bodyStart + pending.bodyLength)
        finish(socket, m_pending.value(socket));
}

bool SimHttpServer::readHead(QTcpSocket* socket, Pending& pending)
{
    const int end = headEnd(pending.bytes);
    if (end < 0) {
        // Only more than MaxRequestHeadBytes without a blank line is rejected; anything shorter
        // waits for more data.
        if (pending.bytes.size() > MaxRequestHeadBytes)
            respond(socket, {400, {}, {}});
        return false;
    }
    const int length = contentLength(pending.bytes.left(end));
    if (length < 0 || length > MaxRequestBodyBytes) {
        // A malformed length gets 400, and one above MaxRequestBodyBytes gets 413.
        respond(socket, {length < 0 ? 400 : 413, {}, {}});
        return false;
    }
    pending.bodyStart = end;
    pending.bodyLength = length;
    // Bytes read past the body are cut off, then whatever of the body is already waiting on the
    // socket is read.
    pending.bytes = pending.bytes.left(end + length); // what follows the request is ignored
    pending.bytes += socket->read(end + length - pending.bytes.size());
    return true;
}

void SimHttpServer::finish(QTcpSocket* socket, const Pending& pending)
{
    const QByteArray requestLine = pending.bytes.left(pending.bytes.indexOf('\n')).trimmed();
    const QList<QByteArray> parts = requestLine.split(' ');
    // Needs exactly method, target and version. A target without a leading slash, or a doubled
    // space that makes an empty part, gets 400.
    if (parts.size() != 3 || parts[0].isEmpty() || !parts[1].startsWith('/') || !parts[2].startsWith("HTTP/1.")) {
        respond(socket, {400, {}, {}});
        return;
    }
    // The query is cut off at the first '?'.
    respond(socket, answer({parts[0], parts[1].split('?').constFirst(),
                            pending.bytes.mid(pending.bodyStart, pending.bodyLength)}));
}

void SimHttpServer::respond(QTcpSocket* socket, const Reply& reply)
{
    m_pending.remove(socket);
    // Builds status line, headers and body as one buffer. Connection: close and disconnectFromHost
    // end the exchange once the write is flushed.
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.body.isEmpty())
        bytes += "Content-Type: application/json\r\n";
    bytes += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    // Each extraHeaders line must end in CRLF, or the blank line that ends the head would merge
    // into it.
    bytes += "Connection: close\r\n" + reply.extraHeaders + "\r\n" + reply.body;
    socket->write(bytes);
    socket->disconnectFromHost();
}

/*
 * Accepts loopback TCP connections, answers the upgrade request by hand, then turns each client
 * frame into a recorded event string. Each socket has its own byte buffer. onReadyRead appends
 * incoming bytes, and readHandshake consumes the request head once. readFrame then takes complete
 * frames off the front and passes each to handleFrame, which records it and may reply. Outgoing
 * frames are built by the static frame helpers and written to the newest connection, held in
 * m_client.
 */
#include "RawWebSocketPeer.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QtEndian>

namespace {
// Appended to the client's Sec-WebSocket-Key before SHA-1 hashing to form the Sec-WebSocket-Accept
// value.
const QByteArray HandshakeGuid("258EAFA5-E914-47DA-95CA-C5AB0DC85B11");
constexpr int OpText = 0x1;
constexpr int OpClose = 0x8;
constexpr int OpPing = 0x9;
constexpr int OpPong = 0xA;
} // namespace

RawWebSocketPeer::RawWebSocketPeer(QObject* parent)
    : QObject(parent)
    , m_server(this) // moves with the peer to another thread
{
    connect(&m_server, &QTcpServer::newConnection, this, &RawWebSocketPeer::onNewConnection);
}

RawWebSocketPeer::~RawWebSocketPeer()
{
    // Only sockets that have not yet disconnected are still in m_buffers; aborting drops them at
    // once instead of waiting for a graceful close.
    for (QTcpSocket* socket : m_buffers.keys())
        socket->abort();
}

bool RawWebSocketPeer::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 RawWebSocketPeer::port() const
{
    return m_server.serverPort();
}

QString RawWebSocketPeer::url() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(port());
}

void RawWebSocketPeer::setAnswerPings(bool answer)
{
    m_answerPings = answer;
}

void RawWebSocketPeer::setAcceptLogins(bool accept)
{
    m_acceptLogins = accept;
}

QStringList RawWebSocketPeer::events() const
{
    return m_events;
}

QStringList RawWebSocketPeer::texts() const
{
    QStringList result;
    // An event "text hello" yields "hello": mid(5) cuts the five characters of the prefix, space
    // included.
    for (const QString& event : m_events) {
        if (event.startsWith(QLatin1String("text ")))
            result.append(event.mid(5));
    }
    return result;
}

int RawWebSocketPeer::countOf(const QString& prefix) const
{
    int count = 0;
    // Counts by prefix, so "close" matches every close event whatever its code.
    for (const QString& event : m_events)
        count += event.startsWith(prefix) ? 1 : 0;
    return count;
}

int RawWebSocketPeer::connectionCount() const
{
    return m_connections;
}

bool RawWebSocketPeer::hasClient() const
{
    // True only for the newest connection while it is still connected and past its handshake; an
    // older client that is still connected does not count.
    return m_client && m_client->state() == QAbstractSocket::ConnectedState && m_upgraded.contains(m_client);
}

QTcpSocket* RawWebSocketPeer::client() const
{
    return m_client;
}

void RawWebSocketPeer::sendText(const QByteArray& utf8)
{
    writeRaw(textFrame(utf8));
}

void RawWebSocketPeer::writeRaw(const QByteArray& bytes)
{
    // With no connection yet, or once the newest socket was deleted (the QPointer is then null),
    // the bytes are dropped.
    if (m_client)
        m_client->write(bytes);
}

QList<QByteArray> RawWebSocketPeer::textFragments(const QByteArray& utf8, int parts)
{
    QList<QByteArray> frames;
    // Ceiling division: 10 bytes in 3 parts gives chunks of 4, 4 and 2. 5 bytes in 4 parts gives
    // 2, 2 and 1, so there can be fewer frames than parts, and an empty message gives none.
    const int size = (utf8.size() + parts - 1) / parts;
    for (int offset = 0; offset < utf8.size(); offset += size) {
        const bool last = offset + size >= utf8.size();
        // Only the first frame carries the text opcode; the rest are continuations (0x0), and only
        // the chunk that reaches the end has the final bit.
        frames.append(frame(frames.isEmpty() ? 0x1 : 0x0, utf8.mid(offset, size), last));
    }
    return frames;
}

QByteArray RawWebSocketPeer::frame(int opcode, const QByteArray& payload, bool final)
{
    QByteArray bytes;
    // The FIN bit 0x80 is ORed with the opcode: a final text frame starts with 0x81.
    bytes.append(char((final ? 0x80 : 0x00) | opcode));
    const quint64 size = quint64(payload.size());
    // The mask bit is never set. A 300-byte payload is written as 126 followed by 0x01 0x2C;
    // beyond 65535 bytes, as 127 followed by eight big-endian bytes.
    if (size < 126) {
        bytes.append(char(size));
    } else if (size <= 0xFFFF) {
        bytes.append(char(126));
        uchar length[2];
        qToBigEndian<quint16>(quint16(size), length);
        bytes.append(reinterpret_cast<const char*>(length), 2);
    } else {
        bytes.append(char(127));
        uchar length[8];
        qToBigEndian<quint64>(size, length);
        bytes.append(reinterpret_cast<const char*>(length), 8);
    }
    bytes.append(payload);
    return bytes;
}

void RawWebSocketPeer::onNewConnection()
{
    // Takes every pending connection; each becomes m_client in turn, so sending goes to the last
    // one accepted.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_client = socket;
        m_buffers.insert(socket, QByteArray());
        ++m_connections;
        connect(socket, &QTcpSocket::readyRead, this, &RawWebSocketPeer::onReadyRead);
        // Once the buffer entry is gone, onReadyRead ignores this socket; deleteLater also nulls
        // m_client if it pointed here.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            record(QStringLiteral("tcp closed"));
            m_buffers.remove(socket);
            m_upgraded.remove(socket);
            socket->deleteLater();
        });
    }
}

void RawWebSocketPeer::onReadyRead()
{
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket || !m_buffers.contains(socket))
        return;
    QByteArray& buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    // Bytes after the request head stay in the buffer, so frames that arrived together with the
    // handshake are parsed in this same call.
    if (!m_upgraded.contains(socket) && !readHandshake(socket, buffer))
        return;
    // Each complete frame is consumed; a partial frame stays buffered until more bytes arrive.
    while (readFrame(buffer)) {}
}

bool RawWebSocketPeer::readHandshake(QTcpSocket* socket, QByteArray& buffer)
{
    // Nothing is consumed until the whole head, ending in a blank line, has arrived.
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    QByteArray key;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    for (const QByteArray& line : lines) {
        const int colon = line.indexOf(':');
        // Header names are matched case-insensitively; lines are split on LF and trimmed, which
        // drops the trailing CR.
        if (colon > 0 && line.left(colon).trimmed().toLower() == "sec-websocket-key")
            key = line.mid(colon + 1).trimmed();
    }
    buffer.remove(0, end + 4);
    const QByteArray accept = QCryptographicHash::hash(key + HandshakeGuid, QCryptographicHash::Sha1).toBase64();
    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Accept: "
                  + accept + "\r\n\r\n");
    m_upgraded.insert(socket);
    emit handshakeDone();
    return true;
}

// Client frames are always masked.
bool RawWebSocketPeer::readFrame(QByteArray& buffer)
{
    // Each check for too few bytes returns false without touching the buffer, so a frame split
    // across reads is retried whole later.
    if (buffer.size() < 2)
        return false;
    const auto* data = reinterpret_cast<const uchar*>(buffer.constData());
    const int opcode = data[0] & 0x0F;
    const bool masked = data[1] & 0x80;
    quint64 size = data[1] & 0x7F;
    int offset = 2;
    if (size == 126) {
        if (buffer.size() < 4)
            return false;
        size = qFromBigEndian<quint16>(data + 2);
        offset = 4;
    } else if (size == 127) {
        if (buffer.size() < 10)
            return false;
        size = qFromBigEndian<quint64>(data + 2);
        offset = 10;
    }
    const int maskOffset = offset;
    // The four-byte masking key sits between the length and the payload; unmasked frames are
    // accepted too.
    if (masked)
        offset += 4;
    if (quint64(buffer.size()) < offset + size)
        return false;
    QByteArray payload = buffer.mid(offset, int(size));
    // Unmasking XORs payload byte i with key byte i mod 4.
    if (masked) {
        for (int i = 0; i < payload.size(); ++i)
            payload[i] = char(payload[i] ^ data[maskOffset + (i % 4)]);
    }
    buffer.remove(0, offset + int(size));
    handleFrame(opcode, payload);
    return true;
}

void RawWebSocketPeer::handleFrame(int opcode, const QByteArray& payload)
{
    switch (opcode) {
    case OpText: {
        record(QStringLiteral("text ") + QString::fromUtf8(payload));
        const QJsonObject request = QJsonDocument::fromJson(payload).object();
        // A request with req_code 1 counts as a login; the reply echoes its id as "login", with
        // state 1.
        if (m_acceptLogins && request.value(QStringLiteral("req_code")).toInt() == 1) {
            const QJsonObject reply{{QStringLiteral("res_code"), 1},
                                    {QStringLiteral("state"), 1},
                                    {QStringLiteral("login"), request.value(QStringLiteral("id"))}};
            sendText(QJsonDocument(reply).toJson(QJsonDocument::Compact));
        }
        break;
    }
    case OpPing:
        record(QStringLiteral("ping"));
        // The pong echoes the ping's payload; with pings unanswered the ping is only recorded.
        if (m_answerPings)
            writeRaw(frame(OpPong, payload));
        break;
    case OpPong:
        record(QStringLiteral("pong"));
        break;
    case OpClose: {
        // The first two payload bytes are the big-endian close code and the rest is the reason; a
        // close frame with fewer than two bytes gives code -1.
        const int code = payload.size() >= 2 ? qFromBigEndian<quint16>(payload.constData()) : -1;
        record(QStringLiteral("close %1 %2").arg(code).arg(QString::fromUtf8(payload.mid(2))));
        break;
    }
    default:
        // Continuation, binary and any other opcode are recorded by number only.
        record(QStringLiteral("opcode %1").arg(opcode));
        break;
    }
}

void RawWebSocketPeer::record(const QString& event)
{
    // Appended before the signal, so a receiver already finds the event in events().
    m_events.append(event);
    emit eventRecorded(event);
}

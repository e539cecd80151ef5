/*
 * Plays a loopback HTTP server for tests: it buffers each connection's bytes until a whole request
 * has arrived, records its request line, head and body, and answers with the one preset status and
 * body before closing.
 */
#include "HttpPeer.h"

#include <QTcpServer>
#include <QTcpSocket>

HttpPeer::HttpPeer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpPeer::onNewConnection);
}

bool HttpPeer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 HttpPeer::port() const
{
    return m_server->serverPort();
}

void HttpPeer::setReply(int status, const QByteArray& body)
{
    m_status = status;
    m_body = body;
}

void HttpPeer::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_connections;
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpPeer::read(QTcpSocket* socket)
{
    QByteArray& bytes = m_buffers[socket];
    bytes += socket->readAll();
    // The head ends at the first blank line; until it arrives the bytes wait in the socket's
    // buffer.
    const int end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QByteArray head = bytes.left(end);
    int length = 0;
    for (const QByteArray& line : head.split('\n')) {
        // Header names match in any case; mid(15) skips "content-length:", and a missing header
        // means no body.
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toInt();
    }
    if (bytes.size() < end + 4 + length)
        return;
    // The buffer is cleared, so a second request on the same socket starts afresh.
    m_seen.append({head.left(head.indexOf("\r\n")), head, bytes.mid(end + 4, length)});
    m_buffers.remove(socket);
    // A silent peer records the request but never answers.
    if (!m_silent)
        answer(socket);
}

void HttpPeer::answer(QTcpSocket* socket)
{
    socket->write("HTTP/1.1 " + QByteArray::number(m_status) + (m_status == 200 ? " OK" : " Error")
                  + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(m_body.size())
                  + "\r\nConnection: close\r\n\r\n" + m_body);
    socket->disconnectFromHost();
    emit requestAnswered();
}

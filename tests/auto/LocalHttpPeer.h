#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// One HTTP request as the peer saw it.
struct SeenRequest
{
    QByteArray requestLine;
    QByteArray head;
    QByteArray body;
};

// A local HTTP peer standing in for the account service: records each
// request and answers it with `status` and `replyBody`.
class LocalHttpPeer : public QObject
{
public:
    int status = 200;
    QByteArray replyBody = "{}";
    QList<SeenRequest> seen;
    int connections = 0;

    LocalHttpPeer()
    {
        // Port 0 lets the system pick a free port; port() reports the one it chose.
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                // Each socket deletes itself once the client or the peer has closed it.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }

private:
    void read(QTcpSocket* socket)
    {
        // Each socket gets its own buffer, because a request can arrive over several readyRead
        // signals.
        QByteArray& bytes = m_buffers[socket];
        bytes += socket->readAll();
        const int end = bytes.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = bytes.left(end);
        int length = 0;
        for (const QByteArray& line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toInt();
        }
        // Waits for the whole body. For example, a head ending at 100 with a length of 42 needs
        // 146 bytes.
        if (bytes.size() < end + 4 + length)
            return;
        seen.append({head.left(head.indexOf("\r\n")), head, bytes.mid(end + 4, length)});
        // The buffer is dropped once the request is recorded, so the next readyRead on this socket
        // does not record it again.
        m_buffers.remove(socket);
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: "
                      + QByteArray::number(replyBody.size()) + "\r\nConnection: close\r\n\r\n" + replyBody);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};


#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>

class QTcpServer;
class QTcpSocket;

// One HTTP request as the peer saw it.
struct SeenRequest
{
    QByteArray requestLine;
    QByteArray head;
    QByteArray body;
};

// A scripted HTTP service for tests on a loopback port: records every
// request (head and Content-Length body) and answers each with the status
// and body it was given, then closes the connection.
class HttpPeer : public QObject
{
    Q_OBJECT

public:
    explicit HttpPeer(QObject* parent = nullptr);

    // Port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;

    void setReply(int status, const QByteArray& body);
    void setStatus(int status) { m_status = status; }
    void setBody(const QByteArray& body) { m_body = body; }
    // Holds every answer back, as a service that does not respond.
    void setSilent(bool silent) { m_silent = silent; }

    QList<SeenRequest> requests() const { return m_seen; }
    int requestCount() const { return m_seen.size(); }
    int connectionCount() const { return m_connections; }

signals:
    void requestAnswered();

private:
    void onNewConnection();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket);

    QTcpServer* m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<SeenRequest> m_seen;
    int m_status = 200;
    QByteArray m_body = "{}";
    bool m_silent = false;
    int m_connections = 0;
};

#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <map>

#include "SimListener.h"

class QTcpSocket;

// A minimal HTTP/1.1 server for the simulated broker's services: reads one
// request (head and a Content-Length body), hands it to answer() and closes
// the connection after the reply. Malformed or oversized requests get 400
// or 413 without reaching answer(). Connections are bounded: one that
// takes longer than a few seconds is closed, and beyond the bound a new one
// closes the oldest.
class SimHttpServer : public QObject
{
    Q_OBJECT

public:
    explicit SimHttpServer(QObject* parent = nullptr);
    ~SimHttpServer() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const;
    // Open connections at most; 1000 unless set.
    void setMaxConnections(int count) { m_maxConnections = qMax(1, count); }
    int connectionCount() const { return int(m_open.size()); }
    // A connection open this long is closed, its request answered or not;
    // 10 s unless set.
    void setIdleTimeout(int ms) { m_idleTimeoutMs = qMax(1, ms); }

    struct Request
    {
        QByteArray method;
        QByteArray path; // without the query
        QByteArray body;
    };
    struct Reply
    {
        int status = 200;
        QByteArray body;         // sent as application/json when not empty
        QByteArray extraHeaders; // whole header lines, each ending in CRLF
    };

protected:
    virtual Reply answer(const Request& request) = 0;

private:
    struct Pending
    {
        QByteArray bytes;
        int bodyStart = -1;
        int bodyLength = 0;
    };

    void onAccepted(QTcpSocket* socket);
    void closeOldest();
    void onReadyRead(QTcpSocket* socket);
    // Parses the head once it is complete; false when a reply went out instead.
    bool readHead(QTcpSocket* socket, Pending& pending);
    void finish(QTcpSocket* socket, const Pending& pending);
    void respond(QTcpSocket* socket, const Reply& reply);

    SimListener m_listener;
    QHash<QTcpSocket*, Pending> m_pending;          // requests read so far, until answered
    std::map<quint64, QPointer<QTcpSocket>> m_open; // by serial: the oldest first
    quint64 m_accepted = 0;
    int m_maxConnections = 1000;
    int m_idleTimeoutMs = 10000;
};

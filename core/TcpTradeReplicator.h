#pragma once

#include "LogText.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;

// The local trade replication server: every client connected over TCP gets
// each replicated trade as one compact JSON line. The stream carries the
// account, its symbols, volumes, prices and tickets and has no
// authentication, so it is served on loopback addresses only. Lives and runs
// on the GUI thread.
class TcpTradeReplicator : public QObject
{
    Q_OBJECT

public:
    // More clients than this are refused at once.
    static constexpr int MaxClients = 128;
    // A client whose unsent lines would pass this has stopped reading and is dropped.
    static constexpr qint64 MaxUnsentBytes = 1 << 20;
    // How long a stop waits for a client to take its last lines before closing hard.
    static constexpr int CloseGraceMs = 5000;

    explicit TcpTradeReplicator(QObject* parent = nullptr);

    // Listens on the address and port (port 0 picks a free one); an address
    // that is not a loopback address is refused. While already listening:
    // true only when that is where it listens (port 0 matching any port),
    // else false. On failure lastError() says why.
    bool start(quint16 port, const QHostAddress& address);
    // The same for an address in text: empty or "localhost" is 127.0.0.1,
    // otherwise a numeric IPv4 or IPv6 address (names are not looked up).
    bool startOnHost(quint16 port, const QString& host);
    // Closes the server; every client gets what was written before, then is disconnected.
    void stop();

    bool isListening() const;
    QString lastError() const { return m_lastError.english(); }
    // The same, kept apart for the journal.
    LogText lastErrorLine() const { return m_lastError; }
    // Where the server really listens; port 0 and a null address when stopped.
    quint16 port() const;
    QHostAddress address() const;
    int clientCount() const { return m_clients.size(); }

    // Writes the message as compact JSON and a line feed to every client,
    // the most recently connected first. Nothing happens while stopped.
    void broadcast(const QJsonObject& message);

    // The address a host text stands for; a null address when the text is
    // no numeric address (names other than "localhost" are not looked up).
    static QHostAddress addressOfHost(const QString& host);

private slots:
    void onNewConnection();
    void onClientDisconnected();

private:
    void accept(QTcpSocket* socket);
    void dropClient(QTcpSocket* socket);
    void closeGracefully(QTcpSocket* socket);
    void writeLine(QTcpSocket* socket, const QByteArray& line);
    bool refuseAddress(const QHostAddress& address);
    bool listensAt(quint16 port, const QHostAddress& address);

    QTcpServer* m_server;
    QList<QPointer<QTcpSocket>> m_clients;
    LogText m_lastError;
    bool m_refusalLogged = false;
};

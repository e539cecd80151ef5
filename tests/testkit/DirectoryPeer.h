#pragma once

#include <QByteArray>
#include <QObject>

class QTcpServer;
class QTcpSocket;

// A scripted broker directory for tests: answers every HTTP request with
// the status and body it was given, and counts the requests. The terminal
// asks a fixed port (9000), so tests that use it must not run in parallel.
class DirectoryPeer : public QObject
{
    Q_OBJECT

public:
    explicit DirectoryPeer(QObject* parent = nullptr);

    bool listen(quint16 port = 9000);
    void setReply(int status, const QByteArray& body);
    // The usual answer: one broker (59) offering the given servers.
    void setServers(const QList<QPair<QString, QString>>& nameAndAddress);
    // Holds every answer back, as a directory that does not respond.
    void setSilent(bool silent) { m_silent = silent; }
    int requestCount() const { return m_requests; }

signals:
    void requestAnswered();

private:
    void onNewConnection();
    void answer(QTcpSocket* socket);

    QTcpServer* m_server;
    int m_status = 200;
    QByteArray m_body = "[]";
    bool m_silent = false;
    int m_requests = 0;
};

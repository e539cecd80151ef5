#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// A WebSocket server written over a plain TCP socket, so a test can see
// exactly what the client puts on the wire (pings, close frames, a bare TCP
// close) and can withhold pongs, which a Qt server socket always sends.
// Each connection is read on its own; sending goes to the newest one.
class RawWebSocketPeer : public QObject
{
    Q_OBJECT

public:
    explicit RawWebSocketPeer(QObject* parent = nullptr);
    ~RawWebSocketPeer() override;

    bool listen();
    quint16 port() const;
    QString url() const;

    void setAnswerPings(bool answer);
    // Answer every login request with "state" 1.
    void setAcceptLogins(bool accept);

    // What arrived, in order: "text <payload>", "ping", "pong",
    // "close <code> <reason>" (code -1 without a payload) and, when the
    // client's TCP connection ended, "tcp closed".
    QStringList events() const;
    QStringList texts() const;
    int countOf(const QString& prefix) const;
    int connectionCount() const;
    bool hasClient() const;

    void sendText(const QByteArray& utf8);
    // Writes raw bytes (already framed) to the client.
    void writeRaw(const QByteArray& bytes);
    QTcpSocket* client() const;

    // An unmasked server-to-client frame.
    static QByteArray frame(int opcode, const QByteArray& payload, bool final = true);
    static QByteArray textFrame(const QByteArray& utf8) { return frame(0x1, utf8); }
    // One text message split into `parts` frames: a text frame and
    // continuation frames, the last one final.
    static QList<QByteArray> textFragments(const QByteArray& utf8, int parts);

signals:
    void handshakeDone();
    void eventRecorded(QString event);

private:
    void onNewConnection();
    void onReadyRead();
    bool readHandshake(QTcpSocket* socket, QByteArray& buffer);
    bool readFrame(QByteArray& buffer);
    void handleFrame(int opcode, const QByteArray& payload);
    void record(const QString& event);

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QHash<QTcpSocket*, QByteArray> m_buffers; // unread bytes; present once upgraded
    QSet<QTcpSocket*> m_upgraded;
    bool m_answerPings = true;
    bool m_acceptLogins = true;
    QStringList m_events;
    int m_connections = 0;
};

#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// The broker directory: a minimal HTTP/1.1 server that answers GET
// "/brokers" with a JSON array of brokers and their trade servers, and
// closes every connection after one answer. It lists the simulated trade
// server as "Velmarix-Demo", a live server where nothing listens, and a
// suspended broker, so that a terminal's skip rules have something to skip.
class SimBrokerDirectory : public QObject
{
    Q_OBJECT

public:
    // The address ("host:port") of the trade server that "Velmarix-Demo" names.
    explicit SimBrokerDirectory(const QString& demoAddress, QObject* parent = nullptr);
    ~SimBrokerDirectory() override;

    bool listen(const QHostAddress& address, quint16 port);
    quint16 port() const;
    QString errorString() const;

    QJsonArray brokers() const;

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& requestLine);
    void respond(QTcpSocket* socket, int status, const QByteArray& body = QByteArray(),
                 const QByteArray& extraHeaders = QByteArray());

    QTcpServer* m_server;
    QString m_demoAddress;
    QHash<QTcpSocket*, QByteArray> m_pending; // request bytes read so far, until the headers end
};

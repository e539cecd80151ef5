#include "DirectoryPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

DirectoryPeer::DirectoryPeer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &DirectoryPeer::onNewConnection);
}

bool DirectoryPeer::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

void DirectoryPeer::setReply(int status, const QByteArray& body)
{
    m_status = status;
    m_body = body;
}

void DirectoryPeer::setServers(const QList<QPair<QString, QString>>& nameAndAddress)
{
    QJsonArray servers;
    for (const auto& [name, address] : nameAndAddress)
        servers.append(QJsonObject{{"name", name}, {"ipaddr", address}, {"brokerId", 59}, {"isSuspend", false}});
    const QJsonArray brokers{QJsonObject{{"isSuspend", false}, {"servers", servers}}};
    setReply(200, QJsonDocument(brokers).toJson(QJsonDocument::Compact));
}

void DirectoryPeer::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // The request ends with an empty line; the directory GET has no body.
            if (socket->property("answered").toBool() || !socket->peek(64 * 1024).contains("\r\n\r\n"))
                return;
            socket->setProperty("answered", true);
            ++m_requests;
            if (!m_silent)
                answer(socket);
        });
    }
}

void DirectoryPeer::answer(QTcpSocket* socket)
{
    QByteArray response = "HTTP/1.1 " + QByteArray::number(m_status) + (m_status == 200 ? " OK" : " Error")
                          + "\r\nContent-Type: application/json\r\nContent-Length: "
                          + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
    socket->write(response);
    socket->disconnectFromHost();
    emit requestAnswered();
}

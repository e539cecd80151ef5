/*
 * Fills HttpPeer's one canned answer with broker-directory JSON: an empty array until setServers
 * replaces it with one broker listing each name and address.
 */
#include "DirectoryPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

DirectoryPeer::DirectoryPeer(QObject* parent)
    : HttpPeer(parent)
{
    setReply(200, "[]");
}

void DirectoryPeer::setServers(const QList<QPair<QString, QString>>& nameAndAddress)
{
    QJsonArray servers;
    // Every server gets broker id 59 and is marked not suspended.
    for (const auto& [name, address] : nameAndAddress)
        servers.append(QJsonObject{{"name", name}, {"ipaddr", address}, {"brokerId", 59}, {"isSuspend", false}});
    const QJsonArray brokers{QJsonObject{{"isSuspend", false}, {"servers", servers}}};
    setReply(200, QJsonDocument(brokers).toJson(QJsonDocument::Compact));
}

QUrl DirectoryPeer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/brokers").arg(port()));
}

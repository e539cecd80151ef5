/*
 * Parses the broker directory's JSON answer into the list of offered servers. Any wrongly typed
 * element rejects the whole answer, while suspended brokers and servers are skipped.
 * offersServerNamed then searches the kept list.
 */
#include "BrokerDirectory.h"

#include "JsonRead.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool isSuspended(const QJsonObject& object)
{
    // A missing or non-boolean "isSuspend" counts as not suspended.
    return object.value(QLatin1String("isSuspend")).toBool(false);
}

} // namespace

std::optional<BrokerDirectory> BrokerDirectory::parse(const QByteArray& body, bool singleBroker, int brokerId)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray() || document.array().isEmpty())
        return std::nullopt;

    // A broker, its server list or a server of the wrong JSON type makes the
    // whole answer unusable: read as empty, it would withdraw every server.
    BrokerDirectory directory;
    for (const QJsonValue& brokerValue : document.array()) {
        if (!brokerValue.isObject())
            return std::nullopt;
        const QJsonObject broker = brokerValue.toObject();
        const QJsonValue servers = broker.value(QLatin1String("servers"));
        // A broker without "servers" is allowed: the undefined value reads as an empty array
        // below, so it adds no server.
        if (!servers.isUndefined() && !servers.isArray())
            return std::nullopt;
        // The type check runs before the suspension test, so even a suspended broker with a
        // malformed server list rejects the whole answer.
        if (isSuspended(broker))
            continue;
        for (const QJsonValue& serverValue : servers.toArray()) {
            if (!serverValue.isObject())
                return std::nullopt;
            const QJsonObject server = serverValue.toObject();
            if (isSuspended(server))
                continue;
            BrokerServer kept;
            kept.name = JsonRead::toString(server.value(QLatin1String("name")));
            kept.address = JsonRead::toString(server.value(QLatin1String("ipaddr")));
            kept.brokerId = JsonRead::toInt(server.value(QLatin1String("brokerId")));
            // The broker filter runs after the type check, so a wrongly typed server of another
            // broker still rejects the answer.
            if (singleBroker && kept.brokerId != brokerId)
                continue;
            // For a duplicate name and address, QHash keeps a single state entry, but the server
            // is appended twice.
            directory.states.insert(stateKey(kept.name, kept.address), false);
            directory.servers.append(kept);
        }
    }
    return directory;
}

QString BrokerDirectory::stateKey(const QString& name, const QString& address)
{
    return name + QLatin1Char(':') + address;
}

bool BrokerDirectory::offersServerNamed(const QString& name) const
{
    for (const BrokerServer& server : servers) {
        if (server.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

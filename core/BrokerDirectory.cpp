#include "BrokerDirectory.h"

#include "JsonRead.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool isSuspended(const QJsonObject& object)
{
    return object.value(QLatin1String("isSuspend")).toBool(false);
}

} // namespace

std::optional<BrokerDirectory> BrokerDirectory::parse(const QByteArray& body, bool singleBroker, int brokerId)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray() || document.array().isEmpty())
        return std::nullopt;

    BrokerDirectory directory;
    for (const QJsonValue& brokerValue : document.array()) {
        const QJsonObject broker = brokerValue.toObject();
        if (isSuspended(broker))
            continue;
        for (const QJsonValue& serverValue : broker.value(QLatin1String("servers")).toArray()) {
            const QJsonObject server = serverValue.toObject();
            if (isSuspended(server))
                continue;
            BrokerServer kept;
            kept.name = JsonRead::toString(server.value(QLatin1String("name")));
            kept.address = JsonRead::toString(server.value(QLatin1String("ipaddr")));
            kept.brokerId = JsonRead::toInt(server.value(QLatin1String("brokerId")));
            if (singleBroker && kept.brokerId != brokerId)
                continue;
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

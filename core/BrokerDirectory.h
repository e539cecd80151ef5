#pragma once

#include "BrokerServer.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// The broker directory's answer to GET "/brokers": a JSON array of brokers
// with their servers. Suspended brokers and servers, and servers of another
// broker in a single-broker build, are not kept.
struct BrokerDirectory
{
    QList<BrokerServer> servers; // in reply order
    QHash<QString, bool> states; // "name:address" -> suspended (always false)

    // Nothing for a body that is not a JSON array, an array that lists no
    // broker at all, or one holding a broker, a "servers" value or a server
    // of the wrong JSON type: such an answer says nothing about the servers,
    // so it must change nothing.
    static std::optional<BrokerDirectory> parse(const QByteArray& body, bool singleBroker, int brokerId);

    static QString stateKey(const QString& name, const QString& address);
    // Whether a server of that name is offered (names compared ignoring case).
    bool offersServerNamed(const QString& name) const;
};

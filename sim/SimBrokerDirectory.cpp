/*
 * Serves the broker list as compact JSON: answer() checks the path, then the method, and only then
 * builds the list from brokers(). Each GET rebuilds the array, with the demo address given at
 * construction.
 */
#include "SimBrokerDirectory.h"

#include "AppConstants.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int OtherBrokerId = 17;

const QLatin1String SuspendKey("isSuspend");
const QLatin1String ServersKey("servers");
const QLatin1String NameKey("name");
const QLatin1String AddressKey("ipaddr");
const QLatin1String BrokerIdKey("brokerId");

// One server entry. Every call here leaves suspended at false, so only the broker-level flag
// suspends anything in the list.
QJsonObject server(const QString& name, const QString& address, int id, bool suspended = false)
{
    return QJsonObject{{SuspendKey, suspended}, {NameKey, name}, {AddressKey, address}, {BrokerIdKey, id}};
}

} // namespace

SimBrokerDirectory::SimBrokerDirectory(const QString& demoAddress, QObject* parent)
    : SimHttpServer(parent)
    , m_demoAddress(demoAddress)
{}

QJsonArray SimBrokerDirectory::brokers() const
{
    // The demo server takes the address given at construction, while the live one points at a
    // fixed local port; both carry brokerId.
    const QJsonObject velmarix{
        {NameKey, QStringLiteral("Velmarix Markets")},
        {SuspendKey, false},
        {ServersKey, QJsonArray{server(QStringLiteral("Velmarix-Demo"), m_demoAddress, brokerId),
                                server(QStringLiteral("Velmarix-Live"), QStringLiteral("127.0.0.1:9011"), brokerId)}}};
    // Suspended as a whole: its servers are skipped although each is open.
    const QJsonObject halted{
        {NameKey, QStringLiteral("Halted Brokerage")},
        {SuspendKey, true},
        {ServersKey, QJsonArray{server(QStringLiteral("Halted-Demo"), QStringLiteral("127.0.0.1:9021"), brokerId)}}};
    // Another broker's server, which a single-broker terminal does not keep.
    const QJsonObject other{{NameKey, QStringLiteral("Other Broker")},
                            {SuspendKey, false},
                            {ServersKey, QJsonArray{server(QStringLiteral("Other-Demo"),
                                                           QStringLiteral("127.0.0.1:9031"), OtherBrokerId)}}};
    return QJsonArray{velmarix, halted, other};
}

// Headers and any body are ignored.
SimHttpServer::Reply SimBrokerDirectory::answer(const Request& request)
{
    // The path is checked before the method, so a POST to an unknown path gets 404 rather than
    // 405.
    if (request.path != "/brokers")
        return {404, {}, {}};
    // The Allow line ends in CRLF, as Reply::extraHeaders requires of its whole header lines.
    if (request.method != "GET")
        return {405, {}, "Allow: GET\r\n"};
    return {200, QJsonDocument(brokers()).toJson(QJsonDocument::Compact), {}};
}

#pragma once

#include "SimHttpServer.h"

#include <QJsonArray>
#include <QString>

// The broker directory: answers GET "/brokers" with a JSON array of
// brokers and their trade servers. It lists the simulated trade
// server as "Velmarix-Demo", a live server where nothing listens, and a
// suspended broker, so that a terminal's skip rules have something to skip.
class SimBrokerDirectory : public SimHttpServer
{
    Q_OBJECT

public:
    // The address ("host:port") of the trade server that "Velmarix-Demo" names.
    explicit SimBrokerDirectory(const QString& demoAddress, QObject* parent = nullptr);
    QJsonArray brokers() const;

protected:
    Reply answer(const Request& request) override;

private:
    QString m_demoAddress;
};

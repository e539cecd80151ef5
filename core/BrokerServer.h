#pragma once

#include <QList>
#include <QString>

// One trade server offered by the broker directory.
struct BrokerServer
{
    QString name;
    QString address; // "host" or "host:port"
    int brokerId = 0;
    bool isSuspend = false; // always false: suspended servers are not kept
};

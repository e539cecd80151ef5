#pragma once

#include "HttpPeer.h"

#include <QPair>
#include <QString>

// A scripted broker directory for tests. The terminal asks a fixed port
// (9000), so tests that use it must not run in parallel.
class DirectoryPeer : public HttpPeer
{
    Q_OBJECT

public:
    explicit DirectoryPeer(QObject* parent = nullptr);

    bool listen(quint16 port = 9000) { return HttpPeer::listen(port); }
    // The usual answer: one broker (59) offering the given servers.
    void setServers(const QList<QPair<QString, QString>>& nameAndAddress);
};

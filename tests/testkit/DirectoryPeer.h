#pragma once

#include "HttpPeer.h"

#include <QPair>
#include <QString>
#include <QUrl>

// A scripted broker directory for tests, on a free loopback port: hand
// url() to the terminal's directory client (TestWindow does).
class DirectoryPeer : public HttpPeer
{
    Q_OBJECT

public:
    explicit DirectoryPeer(QObject* parent = nullptr);

    bool listen(quint16 port = 0) { return HttpPeer::listen(port); }
    QUrl url() const;
    // The usual answer: one broker (59) offering the given servers.
    void setServers(const QList<QPair<QString, QString>>& nameAndAddress);
};

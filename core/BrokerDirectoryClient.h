#pragma once

#include "BrokerDirectory.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Asks the broker directory for its servers: at once when started, every
// refresh interval, and whenever refresh() is called. At most one request is
// in flight, each given up after a time-out. A reply that is not a
// well-formed directory changes nothing and is not announced.
//
// Threads: defaultUrl() is for any thread; every other method belongs to
// the object's own thread (the GUI thread), and start, stop and refresh
// check it.
class BrokerDirectoryClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultPort = 9000;
    static constexpr int RefreshIntervalMs = 3000;
    static constexpr int RequestTimeoutMs = 5000;

    explicit BrokerDirectoryClient(QObject* parent = nullptr);
    ~BrokerDirectoryClient() override;

    // "http://<directory host>:9000/brokers" unless set otherwise.
    static QUrl defaultUrl();
    QUrl url() const { return directoryUrl; }
    void setUrl(const QUrl& url) { directoryUrl = url; }

    // Starts the periodic refresh (the first request goes out at once).
    void start(int intervalMs = RefreshIntervalMs);
    void stop();
    bool isRequestPending() const { return pending != nullptr; }
    // The last well-formed directory, and whether one has been read at all.
    const BrokerDirectory& directory() const { return last; }
    bool hasDirectory() const { return read; }

public slots:
    void refresh();

signals:
    void directoryReceived(BrokerDirectory directory);

private:
    // The owner-thread test calls the private methods from a wrong thread.
    friend struct OwnerThreadProbe;
    void onFinished(QNetworkReply* reply);

    QNetworkAccessManager* network = nullptr;
    QNetworkReply* pending = nullptr;
    QTimer* timer = nullptr;
    QUrl directoryUrl;
    BrokerDirectory last;
    bool read = false;
};

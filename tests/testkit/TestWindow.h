#pragma once

// The main window as a test builds it: with its own terminal services
// around the given trade client, and the broker directory asked at a URL of
// the test's choosing, so window tests never share a port.

#include "BrokerDirectoryClient.h"
#include "Client_Terminal.h"
#include "TerminalContext.h"

#include <QTcpServer>
#include <QUrl>
#include <memory>

namespace TestWindowDetail {

// A loopback port nothing listens on: a directory there is unreachable.
inline QUrl unreachableDirectory()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/brokers").arg(port));
}

// Built before the window (a base class constructed first), destroyed after it.
struct ContextHolder
{
    std::unique_ptr<TerminalContext> services;
    ContextHolder(TradeClient* client, const QUrl& directory)
        : services(std::make_unique<TerminalContext>(client))
    {
        services->brokerDirectory()->setUrl(directory.isValid() ? directory : unreachableDirectory());
    }
};

} // namespace TestWindowDetail

class TestWindow : private TestWindowDetail::ContextHolder, public Client_Terminal
{
public:
    explicit TestWindow(TradeClient* client, const QUrl& directory = QUrl())
        : ContextHolder(client, directory)
        , Client_Terminal(services.get())
    {}

    TerminalContext* terminal() const { return services.get(); }
};

/*
 * Starts the simulated services on the loopback address from command-line ports. Every port option
 * is checked first and a bad one ends with status 2; then the trade server listens, the broker
 * directory is built on the port it actually got, and the account service follows. A listen
 * failure ends with status 1; otherwise the event loop runs.
 */
#include "SimAccountService.h"
#include "SimBrokerDirectory.h"
#include "SimTradeServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <optional>

namespace {

// Used when a port option is not given; 0 on the command line asks for any free port.
constexpr quint16 DefaultDirectoryPort = 9000;
constexpr quint16 DefaultTradePort = 9001;
constexpr quint16 DefaultAccountPort = 9004;

// Accepts only an unsigned number up to 65535: "0" and "9001" pass, while "-1", "70000" and "abc"
// give nullopt.
std::optional<quint16> portValue(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    bool ok = false;
    const uint port = parser.value(option).toUInt(&ok);
    if (!ok || port > 65535)
        return std::nullopt;
    return quint16(port);
}

} // namespace

// velmarix-sim: a simulated broker on the loopback address for trying the
// terminal and for tests: the trade server, the broker directory that lists
// it, and the account service. Each chosen port is printed on its own line of
// standard output, the trade server's first, so "0" (any free port) is usable
// from a script.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmarix-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated broker on 127.0.0.1: a trade server (WebSocket) with a demo account, and a broker\n"
        "directory (HTTP, GET /brokers) that lists it as \"Velmarix-Demo\", and an account service\n"
        "(HTTP, POST /account/update and /account/create)."));
    parser.addHelpOption();
    const QCommandLineOption portOption({QStringLiteral("p"), QStringLiteral("port")},
                                        QStringLiteral("Trade-server WebSocket port (0: any free port)."),
                                        QStringLiteral("port"), QString::number(DefaultTradePort));
    const QCommandLineOption directoryPortOption(
        QStringLiteral("directory-port"), QStringLiteral("Broker-directory HTTP port (0: any free port)."),
        QStringLiteral("port"), QString::number(DefaultDirectoryPort));
    const QCommandLineOption noDirectoryOption(QStringLiteral("no-directory"),
                                               QStringLiteral("Serve no broker directory."));
    const QCommandLineOption accountPortOption(
        QStringLiteral("account-port"), QStringLiteral("Account-service HTTP port (0: any free port)."),
        QStringLiteral("port"), QString::number(DefaultAccountPort));
    const QCommandLineOption noAccountOption(QStringLiteral("no-account-service"),
                                             QStringLiteral("Serve no account service."));
    parser.addOptions({portOption, directoryPortOption, noDirectoryOption, accountPortOption, noAccountOption});
    parser.process(app);

    QTextStream err(stderr);
    const std::optional<quint16> tradePort = portValue(parser, portOption);
    const std::optional<quint16> directoryPort = portValue(parser, directoryPortOption);
    const std::optional<quint16> accountPort = portValue(parser, accountPortOption);
    // All three ports are checked even for a service turned off, so --no-directory with a bad
    // --directory-port still exits with 2.
    for (const QCommandLineOption* option : {&portOption, &directoryPortOption, &accountPortOption}) {
        if (!portValue(parser, *option)) {
            err << "velmarix-sim: invalid port " << parser.value(*option) << '\n';
            return 2;
        }
    }

    SimTradeServer tradeServer;
    // The optionals all hold values here, after the check above.
    if (!tradeServer.listen(QHostAddress::LocalHost, *tradePort)) {
        err << "velmarix-sim: cannot listen on 127.0.0.1:" << *tradePort << ": " << tradeServer.errorString() << '\n';
        return 1;
    }
    QTextStream out(stdout);
    // Qt::endl flushes, so a script reading the first line learns the trade port before the other
    // services start.
    out << "velmarix-sim trade server on 127.0.0.1:" << tradeServer.port() << Qt::endl;

    // The directory lists the trade server's bound port, so with -p 0 it names the port actually
    // chosen.
    SimBrokerDirectory directory(QStringLiteral("127.0.0.1:%1").arg(tradeServer.port()));
    if (!parser.isSet(noDirectoryOption)) {
        if (!directory.listen(QHostAddress::LocalHost, *directoryPort)) {
            err << "velmarix-sim: cannot listen on 127.0.0.1:" << *directoryPort << ": " << directory.errorString()
                << '\n';
            return 1;
        }
        out << "velmarix-sim broker directory on 127.0.0.1:" << directory.port() << Qt::endl;
    }

    // Built even when turned off; it listens only without --no-account-service.
    SimAccountService accountService;
    if (!parser.isSet(noAccountOption)) {
        if (!accountService.listen(QHostAddress::LocalHost, *accountPort)) {
            err << "velmarix-sim: cannot listen on 127.0.0.1:" << *accountPort << ": "
                << accountService.errorString() << '\n';
            return 1;
        }
        out << "velmarix-sim account service on 127.0.0.1:" << accountService.port() << Qt::endl;
    }
    return app.exec();
}

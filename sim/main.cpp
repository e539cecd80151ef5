/*
 * Starts the simulated broker: reads the trade server's settings and the three ports from the
 * command line, raises the open-files limit and shares what it allows among the trade server and
 * the two HTTP services, then brings up each service on the loopback address and runs the event
 * loop. Every option is checked before anything listens, so a bad value exits with status 2 and
 * nothing bound, while a port that cannot be bound exits with status 1.
 */
#include "SimAccountService.h"
#include "SimBrokerDirectory.h"
#include "SimTradeServer.h"

#include "Protocol.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTextStream>
#include <limits>
#include <optional>
#include <sys/resource.h>

namespace {

// Defaults of the three port options; each may be overridden, and 0 asks for any free port.
constexpr quint16 DefaultDirectoryPort = 9000;
constexpr quint16 DefaultTradePort = 9001;
constexpr quint16 DefaultAccountPort = 9004;

// Open files kept free of connections: Qt's own, the listening sockets and
// the standard streams.
constexpr int ReservedFiles = 32;
// Upper bound of each HTTP service's connections, however high the open-files limit.
constexpr int MaxHttpConnections = 1000;

// Raises the soft limit of open files to the hard one, as far as it goes,
// and returns the limit in force.
int raiseOpenFilesLimit()
{
    // Zeroed so the struct is defined before getrlimit fills it; when getrlimit fails, 1024 is
    // taken as the limit.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    // Raised only when the soft limit lies below the hard one; if setrlimit fails, the old soft
    // limit is the one returned.
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    // The hard limit may be unlimited or beyond int, so the value is capped at int's maximum
    // before the cast.
    return int(qMin<rlim_t>(limit.rlim_cur, rlim_t(std::numeric_limits<int>::max())));
}

// Connections shared out below the open-files limit: three quarters to the
// trade server, an eighth to each HTTP service.
struct ConnectionBounds
{
    // Bound for SimTradeServer::Settings::maxConnections.
    int trade;
    // Bound given to the directory and to the account service alike.
    int http;
};

ConnectionBounds connectionBounds(int openFiles, int tradeDefault)
{
    // At least 8 usable files even under a tiny limit. Example: 1024 open files leave 992, so
    // trade gets 992/4*3 = 744 (below the default 10000) and each HTTP service 124; at a limit of
    // 20, usable is 8, giving 6 and 1. Dividing before multiplying keeps usable*3 from overflowing
    // int.
    const int usable = qMax(8, openFiles - ReservedFiles);
    return {qBound(1, usable / 4 * 3, tradeDefault), qBound(1, usable / 8, MaxHttpConnections)};
}

std::optional<quint16> portValue(const QCommandLineParser& parser, const QCommandLineOption& option)
{
    bool ok = false;
    // toUInt fails on signs, fractions and text; "0" passes and means any free port.
    const uint port = parser.value(option).toUInt(&ok);
    if (!ok || port > 65535)
        return std::nullopt;
    return quint16(port);
}

// The trade server's settings from the options; an error text for a value
// that cannot be used.
struct TradeOptions
{
    QCommandLineOption tickRate{QStringLiteral("tick-rate"),
                                QStringLiteral("Quote moves a second of each symbol (0: prices stand still)."),
                                QStringLiteral("moves"), QStringLiteral("3")};
    QCommandLineOption symbols{QStringLiteral("symbols"),
                               QStringLiteral("Comma-separated symbols to quote (default: all of %1).")
                                   .arg(symbolNames().join(QLatin1Char(','))),
                               QStringLiteral("list")};
    QCommandLineOption balance{QStringLiteral("balance"), QStringLiteral("Starting balance of a new account, USD."),
                               QStringLiteral("amount"), QStringLiteral("10000")};
    QCommandLineOption seed{QStringLiteral("seed"),
                            QStringLiteral("Seed of the random price walk, for a run that repeats (default: random)."),
                            QStringLiteral("number")};
    QCommandLineOption emptyAccount{QStringLiteral("empty-account"),
                                    QStringLiteral("New accounts start with no positions or orders.")};
    QCommandLineOption refuse{QStringLiteral("refuse"),
                              QStringLiteral("Refuse every trade request with this status (for example 10018, "
                                             "10019, 10017)."),
                              QStringLiteral("status")};
    QCommandLineOption drop{QStringLiteral("drop"),
                            QStringLiteral("Break each connection this many seconds after its login."),
                            QStringLiteral("seconds")};

    static QStringList symbolNames()
    {
        QStringList names;
        for (const SimInstrument& instrument : SimMarket::catalogue())
            names.append(instrument.name);
        return names;
    }

    QList<QCommandLineOption> all() const { return {tickRate, symbols, balance, seed, emptyAccount, refuse, drop}; }

    QString read(const QCommandLineParser& parser, SimTradeServer::Settings& settings) const
    {
        bool ok = false;
        // Reads the default "3" when the option is absent, so the bounds check always runs.
        settings.movesPerSecond = parser.value(tickRate).toDouble(&ok);
        if (!ok || settings.movesPerSecond < 0 || settings.movesPerSecond > 10)
            return QStringLiteral("invalid tick rate %1 (0 to 10 moves a second)").arg(parser.value(tickRate));
        if (parser.isSet(symbols)) {
            const QStringList known = symbolNames();
            // Empty parts are skipped, so a trailing or doubled comma is harmless; each name is
            // trimmed before the check and the append, though the error shows it as given.
            for (const QString& name : parser.value(symbols).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (!known.contains(name.trimmed()))
                    return QStringLiteral("unknown symbol %1 (known: %2)").arg(name, known.join(QLatin1Char(',')));
                settings.symbols.append(name.trimmed());
            }
            // "--symbols ," yields no names, refused here because an empty list would mean every
            // symbol.
            if (settings.symbols.isEmpty())
                return QStringLiteral("no symbols given");
        }
        settings.deposit = parser.value(balance).toDouble(&ok);
        if (!ok || settings.deposit <= 0 || settings.deposit > 1e12)
            return QStringLiteral("invalid balance %1").arg(parser.value(balance));
        // A random seed is drawn first and replaced only when --seed is given, so only an explicit
        // seed makes a run repeat.
        settings.seed = QRandomGenerator::securelySeeded().generate();
        if (parser.isSet(seed)) {
            settings.seed = parser.value(seed).toUInt(&ok);
            if (!ok)
                return QStringLiteral("invalid seed %1").arg(parser.value(seed));
        }
        settings.seedTrades = !parser.isSet(emptyAccount);
        if (parser.isSet(refuse)) {
            settings.refuseStatus = parser.value(refuse).toInt(&ok);
            // Zero, negatives and the Done status are refused, since none of them would refuse a
            // trade.
            if (!ok || settings.refuseStatus <= 0 || settings.refuseStatus == Protocol::TradeStatus::Done)
                return QStringLiteral("invalid refusal status %1").arg(parser.value(refuse));
        }
        if (parser.isSet(drop)) {
            settings.dropAfterSeconds = parser.value(drop).toInt(&ok);
            // Bounded to one day (86400 seconds).
            if (!ok || settings.dropAfterSeconds <= 0 || settings.dropAfterSeconds > 86400)
                return QStringLiteral("invalid drop time %1").arg(parser.value(drop));
        }
        // An empty text tells the caller every option was usable.
        return QString();
    }
};

} // namespace

// velmarix-sim: a simulated broker on the loopback address for trying the
// terminal and for tests: the trade server, the broker directory that lists
// it, and the account service. Each chosen port is printed on its own line of
// standard output, the trade server's first, so "0" (any free port) is usable
// from a script.
int main(int argc, char* argv[])
{
    // Qt's own event dispatcher, not GLib's: that one walks a list of every
    // socket each time one starts or stops waiting to write, which with a
    // thousand clients costs more than sending them their quotes.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmarix-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated broker on 127.0.0.1: a trade server (WebSocket) with a demo account, and a broker\n"
                       "directory (HTTP, GET /brokers) that lists it as \"Velmarix-Demo\", and an account service\n"
                       "(HTTP, POST /account/update and /account/create)."));
    parser.addHelpOption();
    const QCommandLineOption portOption({QStringLiteral("p"), QStringLiteral("port")},
                                        QStringLiteral("Trade-server WebSocket port (0: any free port)."),
                                        QStringLiteral("port"), QString::number(DefaultTradePort));
    const QCommandLineOption directoryPortOption(QStringLiteral("directory-port"),
                                                 QStringLiteral("Broker-directory HTTP port (0: any free port)."),
                                                 QStringLiteral("port"), QString::number(DefaultDirectoryPort));
    const QCommandLineOption noDirectoryOption(QStringLiteral("no-directory"),
                                               QStringLiteral("Serve no broker directory."));
    const QCommandLineOption accountPortOption(QStringLiteral("account-port"),
                                               QStringLiteral("Account-service HTTP port (0: any free port)."),
                                               QStringLiteral("port"), QString::number(DefaultAccountPort));
    const QCommandLineOption noAccountOption(QStringLiteral("no-account-service"),
                                             QStringLiteral("Serve no account service."));
    parser.addOptions({portOption, directoryPortOption, noDirectoryOption, accountPortOption, noAccountOption});
    const TradeOptions tradeOptions;
    parser.addOptions(tradeOptions.all());
    // Handles --help and unknown options itself, leaving the process before anything below runs.
    parser.process(app);

    QTextStream err(stderr);
    SimTradeServer::Settings settings;
    if (const QString error = tradeOptions.read(parser, settings); !error.isEmpty()) {
        err << "velmarix-sim: " << error << '\n';
        return 2;
    }
    // Runs after the options are read, so the trade server's default maxConnections caps its share
    // of open files.
    const ConnectionBounds bounds = connectionBounds(raiseOpenFilesLimit(), settings.maxConnections);
    settings.maxConnections = bounds.trade;
    // Worked out before the check below; its loop leaves on any empty value, so the later
    // dereferences always hold a port.
    const std::optional<quint16> tradePort = portValue(parser, portOption);
    const std::optional<quint16> directoryPort = portValue(parser, directoryPortOption);
    const std::optional<quint16> accountPort = portValue(parser, accountPortOption);
    // All three are checked, even a port whose service --no-directory or --no-account-service
    // turns off.
    for (const QCommandLineOption* option : {&portOption, &directoryPortOption, &accountPortOption}) {
        if (!portValue(parser, *option)) {
            err << "velmarix-sim: invalid port " << parser.value(*option) << '\n';
            return 2;
        }
    }

    // The server listens first so its real port, chosen when 0 was asked, is known before the
    // directory is built.
    SimTradeServer tradeServer(settings);
    if (!tradeServer.listen(QHostAddress::LocalHost, *tradePort)) {
        err << "velmarix-sim: cannot listen on 127.0.0.1:" << *tradePort << ": " << tradeServer.errorString() << '\n';
        return 1;
    }
    QTextStream out(stdout);
    out << "velmarix-sim trade server on 127.0.0.1:" << tradeServer.port() << Qt::endl;

    // The directory lists the trade server's actual port, so a port of 0 still gives clients the
    // right address.
    SimBrokerDirectory directory(QStringLiteral("127.0.0.1:%1").arg(tradeServer.port()));
    // Set even when the directory does not listen; the bound is shared from the same eighth as the
    // account service's.
    directory.setMaxConnections(bounds.http);
    if (!parser.isSet(noDirectoryOption)) {
        if (!directory.listen(QHostAddress::LocalHost, *directoryPort)) {
            err << "velmarix-sim: cannot listen on 127.0.0.1:" << *directoryPort << ": " << directory.errorString()
                << '\n';
            return 1;
        }
        out << "velmarix-sim broker directory on 127.0.0.1:" << directory.port() << Qt::endl;
    }

    SimAccountService accountService;
    accountService.setMaxConnections(bounds.http);
    // A failure here returns with the trade server and the directory already listening; leaving
    // main closes them.
    if (!parser.isSet(noAccountOption)) {
        if (!accountService.listen(QHostAddress::LocalHost, *accountPort)) {
            err << "velmarix-sim: cannot listen on 127.0.0.1:" << *accountPort << ": " << accountService.errorString()
                << '\n';
            return 1;
        }
        out << "velmarix-sim account service on 127.0.0.1:" << accountService.port() << Qt::endl;
    }
    // Everything from here on runs from the event loop: connections, quote timers and the HTTP
    // services.
    return app.exec();
}
